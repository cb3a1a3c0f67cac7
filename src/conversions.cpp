#include <digitsum/conversions.hpp>

#include "text/byte_class.hpp"
#include "text/decimal.hpp"

#include <cstdint>
#include <limits>

namespace digitsum {

// strtoint takes its text by value, as <digitsum/conversions.hpp> declares
// it and programs built against the library call it. It only reads the text,
// which is why both checkers would take it by const reference instead.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param)
int strtoint(std::string text) {
  // c_str() guarantees a terminating NUL, so the scan needs no length check:
  // it stops at the first NUL, embedded or final.
  const char* p = text.c_str();
  while (is_space(*p)) {
    ++p;
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
  }
  // The magnitude is gathered in 64 bits and capped at the bound of its
  // sign, 2^31 or 2^31 - 1, so it never overflows however many digits
  // follow: before each step it is at most 2^31, and 2^31 * 10 + 9 fits.
  constexpr std::uint64_t kMaxMagnitude = std::numeric_limits<int>::max();
  const std::uint64_t limit = negative ? kMaxMagnitude + 1 : kMaxMagnitude;
  std::uint64_t magnitude = 0;
  for (; is_digit(*p); ++p) {
    magnitude = magnitude * 10 + digit_value(*p);
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  // Negated in unsigned arithmetic, where 2^31 is no overflow; converting
  // the result to int is modular (C++20), so 2^31 becomes INT_MIN.
  const auto bits = static_cast<std::uint32_t>(magnitude);
  return static_cast<int>(negative ? 0U - bits : bits);
}

std::string inttostr(int value) { return std::string(DecimalText(value).view()); }

}  // namespace digitsum
