#ifndef DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP
#define DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP

// The chunked reader driven by one thread, its chunks read in an order of
// the caller's choosing: the orders in which threads may finish them, made
// to happen on demand.

#include "read/chunked_read.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "read/thread_crew.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace digitsum::testing_support {

// The crew of a read that one thread drives alone: it starts no thread,
// and no one ever sleeps, since no chunk is taken through the window.
struct AloneCrew {
  static bool start(std::size_t /*seat*/, void (* /*run*/)(void*) noexcept,
                    void* /*argument*/) noexcept {
    return false;
  }
  static void join(std::size_t /*seat*/) noexcept {}
  static void wait(std::atomic<std::uint32_t>& /*word*/, std::uint32_t /*seen*/) noexcept {}
  static void wake(std::atomic<std::uint32_t>& /*word*/) noexcept {}
};
static_assert(ThreadCrew<AloneCrew>);

// Reads `file` from `from` as the parallel reader does: one block in
// order, then the bytes up to `end` in chunks of `chunk_size`, each read
// whole, one after another, then whatever is left in order. The chunks
// are taken a window of kMaxWindow at a time, as the threads may finish
// them at most, each window in the order `order(n)` gives (a permutation
// of 0 .. n - 1, for the n chunks of that window). Returns the finished
// prefix.
template <PositionedSource File, class Order>
ReadPrefix read_in_chunk_order(const File& file, std::uint64_t from, std::uint64_t end,
                               std::uint64_t chunk_size, Order order, std::span<char> block,
                               const ByteScanner& scanner) {
  ReadPrefix prefix;
  prefix.from = from;
  prefix.read_next(file, block, scanner);
  if (!prefix.finished() && prefix.at() < end) {
    const ReadPlan plan{2, chunk_size, 0, kMaxWindow, kMaxWindow};
    AloneCrew crew;
    ChunkedRead read(file, prefix, end, plan, crew, scanner);
    const auto chunks = static_cast<std::size_t>(divide_up(read.end() - prefix.at(), chunk_size));
    for (std::size_t first = 0; first < chunks; first += kMaxWindow) {
      const std::size_t count = std::min(kMaxWindow, chunks - first);
      for (const std::size_t index : order(count)) {
        read.read(first + index, block);
      }
    }
  }
  while (!prefix.finished()) {
    prefix.read_next(file, block, scanner);
  }
  return prefix;
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP
