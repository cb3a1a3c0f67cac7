// digitsum: reads two tokens, prints the number their position-wise digit
// sums spell, then waits for one more integer before it exits.

#include "console.hpp"
#include "conversions.hpp"
#include "digit_sum.hpp"
#include "token_reader.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  // 64 KiB: a pipe's capacity, and small enough that copying a block out of
  // the kernel stays in cache.
  constexpr std::size_t kBlockSize = std::size_t{64} << 10U;
  std::vector<char> block(kBlockSize);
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
