#ifndef DIGITSUM_READ_READ_PREFIX_HPP
#define DIGITSUM_READ_READ_PREFIX_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/read_run.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// What reading an input in order from `from` has told so far: the bytes up
// to at(), and whether a byte after them is needed at all.
struct ReadPrefix {
  std::uint64_t from = 0;
  ReadRun run;

  [[nodiscard]] std::uint64_t at() const noexcept { return from + run.summary.size; }

  // Whether no byte after at() is needed: both tokens are settled, the
  // input has ended, or a read failed before they were.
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
};

// The first two tokens of an input, as a reader in order finds them, and
// where it stands after them.
struct InputTokens {
  FirstTokens tokens;
  // 0, or the error of a read that failed before the tokens were settled:
  // then the tokens are of no use.
  int error = 0;
  // The offset a reader in order stands at after the tokens: that of the
  // white-space byte after the second when they are settled, otherwise
  // where the input ended or the failed read was.
  std::uint64_t stop = 0;
  // Where a reader that goes on after the tokens takes up the input, and
  // what it takes first: the bytes [held_begin, held_end) of the block
  // that was read last, which follow `stop`, when the tokens settled in
  // it; otherwise none, and it takes up the input at `stop`.
  std::uint64_t resume = 0;
  std::size_t held_begin = 0;
  std::size_t held_end = 0;

  // The bytes of `block` that follow the tokens.
  [[nodiscard]] std::span<const char> held(std::span<const char> block) const noexcept {
    return block.subspan(held_begin, held_end - held_begin);
  }
};

// What a finished prefix tells: the tokens, the error, and where a reader
// in order stands after them.
[[nodiscard]] inline InputTokens tokens_read(const ReadPrefix& prefix) noexcept {
  InputTokens found;
  found.tokens = first_tokens(prefix.run.summary);
  found.error = prefix.run.error;
  found.stop = found.tokens.ended ? prefix.from + found.tokens.end : prefix.at();
  found.resume = found.stop;
  return found;
}

// Reading an input in order into one block, one read at a time: the prefix
// read so far, and which of its bytes the block holds.
struct InOrderRead {
  ReadPrefix prefix;
  // The input's bytes that the block holds: [block_at, block_at + in_block).
  std::uint64_t block_at = 0;
  std::size_t in_block = 0;

  explicit InOrderRead(std::uint64_t from) noexcept : block_at(from) { prefix.from = from; }

  // Joins what one read into `block` at prefix.at() gave.
  void add(std::span<const char> block, Transfer got, const ByteScanner& scanner) noexcept {
    block_at = prefix.at();
    in_block = got.bytes;
    prefix.run.add(block, got, scanner);
  }

  // The block no longer holds what was read last: the bytes after it were
  // read elsewhere.
  void leave_block() noexcept { in_block = 0; }

  // What the read has found; for a reader that goes on, the bytes of the
  // block after the tokens, when they settled in it.
  [[nodiscard]] InputTokens result() const noexcept {
    InputTokens found = tokens_read(prefix);
    if (found.tokens.ended && found.stop >= block_at && found.stop - block_at < in_block) {
      found.held_begin = static_cast<std::size_t>(found.stop - block_at);
      found.held_end = in_block;
      found.resume = block_at + in_block;
    }
    return found;
  }
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_READ_PREFIX_HPP
