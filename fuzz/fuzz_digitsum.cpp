// What the program runs from a stream to the text it prints
// (read_stream_tokens, value_text), and its pause read, against the literal
// algorithm on strings, with every byte scanner the processor runs. The
// first two bytes choose the block size of the reader and the size of the
// pieces the input arrives in, so token and block boundaries fall
// everywhere; the rest is standard input.

#include "core/token_summary.hpp"
#include "core/value_text.hpp"
#include "read/pause.hpp"
#include "read/stream_tokens.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/summaries.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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
    const digitsum::InputTokens read = digitsum::read_stream_tokens(source, block, *scanner);
    // The reader stops at the end of input, and asks no more after it.
    const int reads_after_end = source.reads_after_end();
    const digitsum::DecimalText printed =
        digitsum::value_text(read.tokens.first, read.tokens.second);
    const std::span<const char> held =
        digitsum::skip_integer(read.held(block), source, block, *scanner);
    // What a later read finds: the bytes the pause left, then the rest.
    std::string rest(held.begin(), held.end());
    std::array<char, 64> more{};
    for (std::size_t got = 1; got != 0;) {
      got = source.read_some(more);
      rest.append(more.data(), got);
    }
    const digitsum::TokenSummary left =
        digitsum::testing_support::summary_of(digitsum::reference::tokens(rest, 1)[0]);
    if (read.error != 0 || printed.view() != expected || reads_after_end > 1 ||
        left != expected_left) {
      __builtin_trap();
    }
  }
  return 0;
}
