#ifndef DIGITSUM_READ_READ_PREFIX_HPP
#define DIGITSUM_READ_READ_PREFIX_HPP

#include "core/chunk_summary.hpp"
#include "read/positioned_source.hpp"
#include "read/read_run.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// What reading a file in order from `from` has told so far: the bytes up
// to at(), and whether a byte after them is needed at all.
struct ReadPrefix {
  std::uint64_t from = 0;
  ReadRun run;

  [[nodiscard]] std::uint64_t at() const noexcept { return from + run.summary.size; }

  // Whether no byte after at() is needed: both tokens are settled, the file
  // has ended, or a read failed before they were.
  [[nodiscard]] bool finished() const noexcept {
    return run.ended || run.error != 0 || first_tokens(run.summary).ended;
  }

  // Joins the bytes that come next, from at() on, and how their reading
  // stopped, which counts only while the tokens are not settled: a reader
  // in order never reads past the point where they are.
  void join(const ReadRun& next) noexcept {
    run.summary = concat(run.summary, next.summary);
    if (!first_tokens(run.summary).ended) {
      run.error = next.error;
      run.ended = next.ended;
    }
  }

  // Reads one block at at() and joins it; returns how many bytes of `block`
  // it read.
  template <PositionedSource File>
  std::size_t read_next(const File& file, std::span<char> block,
                        const ByteScanner& scanner) noexcept {
    return run.read(file, block, at(), scanner).bytes;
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

// What a finished prefix read tells.
[[nodiscard]] inline FileTokens tokens_read(const ReadPrefix& prefix) noexcept {
  FileTokens result;
  result.tokens = first_tokens(prefix.run.summary);
  result.error = prefix.run.error;
  result.stop = result.tokens.ended ? prefix.from + result.tokens.end : prefix.at();
  result.resume = result.stop;
  return result;
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_READ_PREFIX_HPP
