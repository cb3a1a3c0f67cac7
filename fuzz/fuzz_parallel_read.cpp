// The chunked reader of large files against a reader in order, on a file
// made of the input: its chunks done in an order the input picks, while the
// file fails a read, ends early or reads short where the input says. The
// header is four bytes:
//   [0] the block size, 1 to 16 bytes
//   [1] the chunk size, 1 to 64 bytes
//   [2] the order the chunks are done in (a seed; 0 is in order)
//   [3] the fault: none, a failed read, an early end or short reads, and
//       where (its offset is [3] * 3 modulo the file's length)
// The joined prefix, finished in order, must give what the reader in order
// gives: the same error, or the same tokens and the same place after them.

#include "read/read_prefix.hpp"
#include "scan/registry.hpp"
#include "support/in_order_reader.hpp"
#include "support/read_in_chunk_order.hpp"
#include "support/synthetic_file.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

using digitsum::testing_support::Faults;
using digitsum::testing_support::SyntheticFile;

Faults faults_of(std::uint8_t code, std::uint64_t length) {
  Faults faults;
  const std::uint64_t at = length == 0 ? 0 : code * std::uint64_t{3} % length;
  switch (code % 4) {
    case 1:
      faults.fail_at = at;
      break;
    case 2:
      faults.end_at = at;
      break;
    case 3:
      faults.most_per_read = 1 + code % 7;
      break;
    default:
      break;
  }
  return faults;
}

// The chunk indexes 0 .. n - 1 in the order `seed` picks.
std::vector<std::size_t> order_of(std::uint8_t seed, std::size_t n) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::uint32_t state = seed * 2654435761U | 1U;
  for (std::size_t i = n; seed != 0 && i > 1; --i) {
    state ^= state << 13U;  // xorshift32, for a Fisher-Yates shuffle
    state ^= state >> 17U;
    state ^= state << 5U;
    std::swap(order[i - 1], order[state % i]);
  }
  return order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  const std::size_t block_size = 1 + data[0] % 16;
  const std::uint64_t chunk_size = 1 + data[1] % 64;
  std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
  const Faults faults = faults_of(data[3], bytes.size());
  const SyntheticFile file({digitsum::testing_support::text(std::move(bytes))}, faults);
  const digitsum::ByteScanner& scanner = digitsum::best_byte_scanner();

  std::vector<char> block(block_size);
  const digitsum::ReadPrefix prefix = digitsum::testing_support::read_in_chunk_order(
      file, 0, file.length(), chunk_size,
      [order = data[2]](std::size_t chunks) { return order_of(order, chunks); }, block, scanner);

  const SyntheticFile again({digitsum::testing_support::text(
                                std::string(reinterpret_cast<const char*>(data + 4), size - 4))},
                            faults);
  const auto expected = digitsum::testing_support::read_in_order(again, 0, block_size, scanner);
  if (!digitsum::testing_support::same_as(digitsum::tokens_read(prefix), expected)) {
    __builtin_trap();
  }
  return 0;
}
