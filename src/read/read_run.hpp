#ifndef DIGITSUM_READ_READ_RUN_HPP
#define DIGITSUM_READ_READ_RUN_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/positioned_source.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// Bytes of an input read in order from some point, summarised, and how the
// reading stopped: the one read step of every reader, in order or in a
// chunk, of a stream or a file.
struct ReadRun {
  ChunkSummary summary;  // of the bytes read; summary.size counts them
  int error = 0;         // the read after them failed, with this error
  bool ended = false;    // the input ended right after them

  // Joins what one read into `buffer` gave: its first got.bytes bytes, or,
  // for a read that failed or found the end, why it stopped.
  void add(std::span<const char> buffer, Transfer got, const ByteScanner& scanner) noexcept {
    if (got.error != 0) {
      error = got.error;
    } else if (got.bytes == 0) {
      ended = true;
    } else {
      extend(summary, {buffer.data(), got.bytes}, scanner);
    }
  }
};

// Reads the `size` bytes of `file` from `from` in order, a read of at most
// buffer.size() bytes at a time into `buffer`, as a reader in order would
// from there, and summarises them; it stops early at a read that fails or
// meets the end.
template <PositionedSource File>
[[nodiscard]] ReadRun read_range(const File& file, std::span<char> buffer, std::uint64_t from,
                                 std::uint64_t size, const ByteScanner& scanner) noexcept {
  ReadRun run;
  for (std::uint64_t at = from; at < from + size && run.error == 0 && !run.ended;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), from + size - at));
    const Transfer got = file.read_at(buffer.first(want), at);
    run.add(buffer, got, scanner);
    at += got.bytes;
  }
  return run;
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_READ_RUN_HPP
