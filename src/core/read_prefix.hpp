#ifndef DIGITSUM_CORE_READ_PREFIX_HPP
#define DIGITSUM_CORE_READ_PREFIX_HPP

#include "core/chunk_summary.hpp"
#include "core/positioned_source.hpp"
#include "core/transfer.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// What reading a file in order from a start offset has told so far.
struct ReadPrefix {
  ChunkSummary summary;  // of the bytes from the start offset up to `at`
  std::uint64_t at = 0;  // the offset up to which summary reaches
  bool at_end = false;   // the file ends at `at`
  int error = 0;         // a read at `at` failed, with this error

  // Whether no byte after `at` is needed: both tokens are settled, the file
  // has ended, or a read failed before they were.
  [[nodiscard]] bool finished() const noexcept {
    return at_end || error != 0 || first_tokens(summary).ended;
  }

  // Joins the summary of the bytes that come next, from `at` on.
  void join(const ChunkSummary& next) noexcept {
    summary = concat(summary, next);
    at += next.size;
  }

  // Reads one block at `at` and joins it; returns how many bytes of
  // `block` it read.
  template <PositionedSource File>
  std::size_t read_next(const File& file, std::span<char> block,
                        const ByteScanner& scanner) noexcept {
    const Transfer got = file.read_at(block, at);
    if (got.error != 0) {
      error = got.error;
    } else if (got.bytes == 0) {
      at_end = true;
    } else {
      join(summarize_chunk({block.data(), got.bytes}, scanner));
    }
    return got.bytes;
  }
};

// The first two tokens of a file read from an offset, as a reader in order
// would find them, and where it would stand.
struct FileTokens {
  FirstTokens tokens;
  // 0, or the error of a read that failed before the tokens were settled:
  // then the tokens are of no use.
  int error = 0;
  // The offset a reader in order stands at after the tokens: that of the
  // white-space byte after the second when they are settled, otherwise
  // where the file ended or the failed read was.
  std::uint64_t stop = 0;
  // Where a reader that goes on after the tokens takes up the file, and
  // what it takes first: the bytes [held_begin, held_end) of the block
  // that was read last, which follow `stop`, when the tokens settled in
  // it; otherwise none, and it takes up the file at `stop`.
  std::uint64_t resume = 0;
  std::size_t held_begin = 0;
  std::size_t held_end = 0;
};

// What a finished prefix read from offset `from` tells.
[[nodiscard]] inline FileTokens tokens_read(const ReadPrefix& prefix, std::uint64_t from) noexcept {
  FileTokens result;
  result.tokens = first_tokens(prefix.summary);
  result.error = prefix.error;
  result.stop = result.tokens.ended ? from + result.tokens.end : prefix.at;
  result.resume = result.stop;
  return result;
}

}  // namespace digitsum

#endif  // DIGITSUM_CORE_READ_PREFIX_HPP
