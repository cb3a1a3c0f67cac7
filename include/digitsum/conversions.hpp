#ifndef DIGITSUM_CONVERSIONS_HPP
#define DIGITSUM_CONVERSIONS_HPP

// Text and number conversions of the digitsum library, usable on their own:
// link digitsum::conversions (CMake) or `pkg-config --libs digitsum`.

#include <digitsum/conversions_export.hpp>

#include <string>

namespace digitsum {

// Reads a decimal integer the way atoi does in the "C" locale: skips leading
// white space (the six bytes " \t\n\v\f\r"), takes one optional '+' or '-',
// then decimal digits up to the first byte that is not a digit. A NUL byte
// ends the text. A text with no digits at that place gives 0. A value outside
// the range of int is clamped to INT_MIN or INT_MAX.
[[nodiscard]] DIGITSUM_CONVERSIONS_EXPORT int strtoint(std::string text);

// Writes `value` in decimal: a '-' before a negative value, no '+', no
// leading zeros, "0" for zero.
[[nodiscard]] DIGITSUM_CONVERSIONS_EXPORT std::string inttostr(int value);

}  // namespace digitsum

#endif  // DIGITSUM_CONVERSIONS_HPP
