#ifndef DIGITSUM_CORE_DIGIT_SUM_HPP
#define DIGITSUM_CORE_DIGIT_SUM_HPP

#include "core/printed_value.hpp"
#include "core/token_summary.hpp"

namespace digitsum {

// The value printed for two tokens, given in the order they were read.
//
// The longer token is L (the first on equal lengths) and the other S, of
// lengths n >= m. The passes run from k = n down to k = 0: pass k adds the
// digit values of S[k] and L[m - 1 - k], a position outside a token
// counting as 0, and writes the sum in decimal in front of the texts of
// the passes before it, those of larger k. So pass 0's text comes first.
// The result is the number that text spells without its final '0', or
// kMaxValue when that number does not fit in a Value.
[[nodiscard]] Value digit_sum(const TokenSummary& first, const TokenSummary& second) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CORE_DIGIT_SUM_HPP
