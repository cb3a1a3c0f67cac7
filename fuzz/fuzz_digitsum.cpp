// What the program runs from its input to the text it prints (value_text),
// and its pause read, against the literal algorithm on strings, with every
// byte scanner the processor runs. The first two bytes choose the block size
// of the reader and the size of the pieces the input arrives in, so token
// and block boundaries fall everywhere; the rest is standard input.

#include "core/token_reader.hpp"
#include "core/token_summary.hpp"
#include "core/value_text.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/summaries.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reference rebuilds its text on every pass: keep inputs small, as
  // the fuzz test's -max_len does.
  if (size < 2 || size > DIGITSUM_FUZZ_MAX_LEN) {
    return 0;
  }
  const std::size_t block_size = 1 + data[0] % 64 * (data[0] >= 128 ? 8 : 1);
  const std::size_t piece_size = 1 + data[1] % 64 * (data[1] >= 128 ? 8 : 1);
  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto tokens = digitsum::reference::tokens(input, 2);
  const std::string expected = std::to_string(digitsum::reference::digit_sum(tokens[0], tokens[1]));
  const digitsum::TokenSummary expected_left =
      digitsum::testing_support::summary_of(digitsum::reference::after_integer(input));

  for (const auto* scanner : digitsum::testing_support::runnable_scanners()) {
    digitsum::testing_support::ScriptedSource source(
        digitsum::testing_support::pieces_of(input, piece_size));
    std::vector<char> block(block_size);
    digitsum::TokenReader reader(source, block, *scanner);
    const digitsum::DecimalText printed = digitsum::value_text(reader);
    reader.skip_integer();
    const digitsum::TokenSummary left = reader.next_token();
    if (printed.view() != expected || source.reads_after_end() > 1 || left != expected_left) {
      __builtin_trap();
    }
  }
  return 0;
}
