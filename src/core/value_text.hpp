#ifndef DIGITSUM_CORE_VALUE_TEXT_HPP
#define DIGITSUM_CORE_VALUE_TEXT_HPP

#include "core/digit_sum.hpp"
#include "core/token_summary.hpp"
#include "text/decimal.hpp"

namespace digitsum {

// The text printed for two tokens, given in the order they were read: the
// decimal value of their position-wise digit sums.
[[nodiscard]] inline DecimalText value_text(const TokenSummary& first,
                                            const TokenSummary& second) noexcept {
  return DecimalText(digit_sum(first, second));
}

}  // namespace digitsum

#endif  // DIGITSUM_CORE_VALUE_TEXT_HPP
