// digitsum: reads two tokens, prints the number their position-wise digit
// sums spell, then waits for one more integer before it exits.

#include <digitsum/conversions.hpp>
#include "console.hpp"
#include "digit_sum.hpp"
#include "token_reader.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

int main() {
  // 64 KiB: a pipe's capacity, and small enough that copying a block out of
  // the kernel stays in cache.
  constexpr std::size_t kBlockSize = std::size_t{64} << 10U;
  std::vector<char> block(kBlockSize);
  digitsum::StandardInput input;
  digitsum::TokenReader reader(input, block);

  const digitsum::TokenSummary first = reader.next_token();
  const digitsum::TokenSummary second = reader.next_token();
  const std::string value = digitsum::inttostr(digitsum::digit_sum(first, second));

  // Written before the pause read, so the value shows while the program
  // waits.
  if (const int error = digitsum::write_standard_output(value); error != 0) {
    digitsum::write_standard_error(std::string("digitsum: cannot write the value: ") +
                                   std::strerror(error) + "\n");
    return 1;
  }
  reader.skip_integer();
  return 0;
}
