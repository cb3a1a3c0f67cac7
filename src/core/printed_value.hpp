#ifndef DIGITSUM_CORE_PRINTED_VALUE_HPP
#define DIGITSUM_CORE_PRINTED_VALUE_HPP

#include <cstddef>
#include <limits>

namespace digitsum {

// The type of the printed value, and the largest value printed: a value that
// does not fit is clamped to it.
using Value = int;
inline constexpr Value kMaxValue = std::numeric_limits<Value>::max();

// How many decimal digits the largest value has. A value that fits has no
// more, so a summary keeps this many digit values from each end of its
// token (digit_sum.cpp shows why).
inline constexpr std::size_t kValueDigits = std::numeric_limits<Value>::digits10 + 1;

}  // namespace digitsum

#endif  // DIGITSUM_CORE_PRINTED_VALUE_HPP
