// digitsum: reads two tokens, prints the number their position-wise digit
// sums spell, then waits for one more integer before it exits.

#include "console.hpp"
#include "conversions.hpp"
#include "digit_sum.hpp"
#include "token_reader.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// One line on standard error, "digitsum: <what>: <the system's text>", and
// the failure status.
int fail(std::string_view what, int error) {
  std::string line = "digitsum: ";
  line.append(what).append(": ").append(std::strerror(error)).append("\n");
  static_cast<void>(digitsum::write_all(digitsum::kStandardError, line));
  return 1;
}

}  // namespace

int main() {
  // 256 KiB: a quarter of an enlarged pipe, and half of a typical L2 cache,
  // so a block copied out of the kernel is still in cache when it is
  // scanned. Aligned to a cache line: the kernel copied into a block 16
  // bytes past one (where malloc puts a block this size) four times slower.
  constexpr std::size_t kBlockSize = std::size_t{256} << 10U;
  alignas(64) std::array<char, kBlockSize> block;  // filled by the reads
  const digitsum::ByteScanner& scanner = digitsum::best_byte_scanner();
  digitsum::DescriptorInput input(digitsum::kStandardInput, digitsum::prepare_standard_input(),
                                  scanner);
  digitsum::TokenReader reader(input, block, scanner);

  const digitsum::TokenSummary first = reader.next_token();
  const digitsum::TokenSummary second = reader.next_token();
  // A failed read is no end of input: a value from part of it would be
  // wrong, so none is printed.
  if (const int error = input.error(); error != 0) {
    return fail("cannot read standard input", error);
  }
  const std::string value = digitsum::inttostr(digitsum::digit_sum(first, second));

  // Written before the pause read, so the value shows while the program
  // waits.
  if (const int error = digitsum::write_all(digitsum::kStandardOutput, value); error != 0) {
    return fail("cannot write the value", error);
  }
  // The pause only waits; with the value out, how it ends changes nothing.
  reader.skip_integer();
  return 0;
}
