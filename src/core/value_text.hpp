#ifndef DIGITSUM_CORE_VALUE_TEXT_HPP
#define DIGITSUM_CORE_VALUE_TEXT_HPP

#include "core/byte_source.hpp"
#include "core/digit_sum.hpp"
#include "core/token_reader.hpp"
#include "core/token_summary.hpp"
#include "text/decimal.hpp"

namespace digitsum {

// The text printed for two tokens, however they were read: the decimal
// value of their position-wise digit sums.
[[nodiscard]] inline DecimalText value_text(const TokenSummary& first,
                                            const TokenSummary& second) noexcept {
  return DecimalText(digit_sum(first, second));
}

// The program's work from its input to its output, with no I/O of its own:
// reads the two tokens from `reader` and returns the text it prints.
// Whether every read succeeded is the reader's source's to tell.
template <ByteSource Source>
[[nodiscard]] DecimalText value_text(TokenReader<Source>& reader) {
  const TokenSummary first = reader.next_token();
  const TokenSummary second = reader.next_token();
  return value_text(first, second);
}

}  // namespace digitsum

#endif  // DIGITSUM_CORE_VALUE_TEXT_HPP
