#ifndef DIGITSUM_READ_READ_RUN_HPP
#define DIGITSUM_READ_READ_RUN_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/positioned_source.hpp"
#include "scan/byte_scanner.hpp"

#include <cstdint>
#include <span>

namespace digitsum {

// Bytes of a file read in order from some offset, summarised, and how the
// reading stopped: the one read step of both the prefix read in order and
// every chunk.
struct ReadRun {
  ChunkSummary summary;  // of the bytes read; summary.size counts them
  int error = 0;         // the read after them failed, with this error
  bool ended = false;    // the file ended right after them

  // Reads into `buffer` at `at`, the offset right after the bytes read so
  // far, and joins what it got; returns what the read gave. A failed read
  // or one at the end records why, and nothing else.
  template <PositionedSource File>
  Transfer read(const File& file, std::span<char> buffer, std::uint64_t at,
                const ByteScanner& scanner) noexcept {
    const Transfer got = file.read_at(buffer, at);
    if (got.error != 0) {
      error = got.error;
    } else if (got.bytes == 0) {
      ended = true;
    } else {
      summary = concat(summary, summarize_chunk({buffer.data(), got.bytes}, scanner));
    }
    return got;
  }
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_READ_RUN_HPP
