#include <digitsum/conversions.hpp>

#include "text/byte_class.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace digitsum {
namespace {

// "00" "01" ... "99": lets inttostr emit two digits per division.
constexpr std::array<char, 200> make_digit_pairs() noexcept {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

constexpr std::array<char, 200> kDigitPairs = make_digit_pairs();

// Writes the two digits of `pair` (below 100) just before `end`, and returns
// where they start.
char* write_pair_before(char* end, std::uint32_t pair) noexcept {
  const std::size_t at = 2 * static_cast<std::size_t>(pair);
  end[-2] = kDigitPairs[at];
  end[-1] = kDigitPairs[at + 1];
  return end - 2;
}

}  // namespace

// The interface hands the function a copy of its own.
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

std::string inttostr(int value) {
  // The magnitude in unsigned arithmetic: well defined for INT_MIN too.
  const bool negative = value < 0;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (negative) {
    magnitude = 0U - magnitude;
  }
  // Written backwards from the end, two digits per division, so no pass
  // measures the width first. A sign and ten digits fit, with a byte spare.
  std::array<char, 12> buffer{};
  char* const end = buffer.data() + buffer.size();
  char* out = end;
  while (magnitude >= 100) {
    out = write_pair_before(out, magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    out = write_pair_before(out, magnitude);
  } else {
    *--out = static_cast<char>('0' + magnitude);
  }
  if (negative) {
    *--out = '-';
  }
  return {out, end};
}

}  // namespace digitsum
