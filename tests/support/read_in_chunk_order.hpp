#ifndef DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP
#define DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP

// The chunked reader driven by one thread, its chunks read in an order of
// the caller's choosing: the orders in which threads may finish them, made
// to happen on demand.

#include "core/chunked_read.hpp"
#include "core/positioned_source.hpp"
#include "core/read_plan.hpp"
#include "core/read_prefix.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace digitsum::testing_support {

// Reads `file` from `from` as the parallel reader does: one block in
// order, then the bytes up to `end` in chunks of `chunk_size`, each read
// whole, one after another in the order `order(chunks)` gives (any
// sequence of chunk indices), then whatever is left in order. Returns the
// finished prefix.
template <PositionedSource File, class Order>
ReadPrefix read_in_chunk_order(const File& file, std::uint64_t from, std::uint64_t end,
                               std::uint64_t chunk_size, Order order, std::span<char> block,
                               const ByteScanner& scanner) {
  ReadPrefix prefix;
  prefix.at = from;
  prefix.read_next(file, block, scanner);
  if (!prefix.finished() && prefix.at < end) {
    std::vector<ChunkResult> table(
        static_cast<std::size_t>(divide_up(end - prefix.at, chunk_size)));
    ChunkedRead read(file, prefix, end, chunk_size, table, scanner);
    for (const std::size_t index : order(table.size())) {
      read.read(index, block);
    }
  }
  while (!prefix.finished()) {
    prefix.read_next(file, block, scanner);
  }
  return prefix;
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_READ_IN_CHUNK_ORDER_HPP
