// The shared state of the threaded reader against a reader in order, on a
// file made of the input: read by virtual readers whose reads are made in
// an order the input picks, one of them perhaps never coming back, while
// the file fails a read, ends early or reads short where the input says.
// The header is five bytes:
//   [0] the block size, 1 to 16 bytes
//   [1] the chunk size, 1 to 64 bytes
//   [2] the order the reads are made in (a seed; 0 is in order)
//   [3] the fault: none, a failed read, an early end or short reads, and
//       where (its offset is [3] * 3 modulo the file's length)
//   [4] the readers, 1 to 8, and in its high bits which read of the run
//       never comes back (none when 0)
// The joined prefix, finished in order, must give what the reader in order
// gives: the same error, or the same tokens and the same place after them;
// and the read must end unless the read that never came back was needed.

#include "read/read_plan.hpp"
#include "scan/registry.hpp"
#include "support/in_order_reader.hpp"
#include "support/synthetic_file.hpp"
#include "support/virtual_readers.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

// Picks the read to make next among those in hand: the first, or one
// drawn from the seed; the `lost`-th pick, if not 0, is a read given up.
class Picker {
 public:
  Picker(std::uint8_t seed, unsigned lost) noexcept
      : seed_(seed), state_(seed * 2654435761U | 1U), lost_(lost) {}

  std::size_t operator()(std::span<const digitsum::testing_support::Pending> in_hand) noexcept {
    ++picks_;
    state_ ^= state_ << 13U;  // xorshift32
    state_ ^= state_ >> 17U;
    state_ ^= state_ << 5U;
    const std::size_t index = seed_ == 0 ? 0 : state_ % in_hand.size();
    return picks_ == lost_ ? in_hand.size() + index : index;
  }

 private:
  std::uint8_t seed_;
  std::uint32_t state_;
  unsigned lost_;
  unsigned picks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 5;
  if (size < kHeader) {
    return 0;
  }
  const std::size_t block_size = 1 + data[0] % 16;
  const std::uint64_t chunk_size = 1 + data[1] % 64;
  const std::size_t readers = 1 + data[4] % 8;
  const unsigned lost = data[4] / 8U;
  const std::string bytes(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const Faults faults = faults_of(data[3], bytes.size());
  const SyntheticFile file({digitsum::testing_support::text(bytes)}, faults);
  const digitsum::ByteScanner& scanner = digitsum::best_byte_scanner();

  const digitsum::ReadPlan plan{readers, chunk_size, 0, 2 * readers, 2};
  const digitsum::testing_support::VirtualRead read =
      digitsum::testing_support::read_with_virtual_readers(
          digitsum::testing_support::FileView(file), 0, file.length(), plan, block_size, readers,
          Picker(data[2], lost), scanner);

  const SyntheticFile again({digitsum::testing_support::text(bytes)}, faults);
  const auto expected = digitsum::testing_support::read_in_order(again, 0, block_size, scanner);
  // A lost read may have been one the prefix needed and nobody could read
  // again: then the read does not end, and only that is allowed.
  if ((read.stuck && lost == 0) ||
      (!read.stuck && !digitsum::testing_support::same_as(read.tokens, expected))) {
    __builtin_trap();
  }
  return 0;
}
