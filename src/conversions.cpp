#include <digitsum/conversions.hpp>

#include "byte_class.hpp"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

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

constexpr int decimal_width(std::uint32_t v) noexcept {
  int width = 1;
  while (v >= 10) {
    v /= 10;
    ++width;
  }
  return width;
}

}  // namespace

// The interface hands the function a copy of its own.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param)
int strtoint(std::string text) {
  // c_str() guarantees a terminating NUL, so the scan needs no length check:
  // it stops at the first NUL, embedded or final.
  const char* p = text.c_str();
  while (is_space(static_cast<unsigned char>(*p))) {
    ++p;
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
  }
  // The magnitude is gathered in 64 bits and capped at the bound of its
  // sign, so it never overflows, however many digits follow: before each
  // step it is at most 2^31, and 2^31 * 10 + 9 fits easily.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31U : std::uint64_t{INT_MAX};
  std::uint64_t magnitude = 0;
  for (auto d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'}; d < 10;
       d = static_cast<unsigned>(static_cast<unsigned char>(*++p)) - unsigned{'0'}) {
    magnitude = magnitude * 10 + d;
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  if (!negative) {
    return static_cast<int>(magnitude);
  }
  // -(magnitude) without forming +2147483648 as an int.
  return magnitude == 0 ? 0 : -static_cast<int>(magnitude - 1) - 1;
}

std::string inttostr(int value) {
  // Negate in unsigned arithmetic: well defined for INT_MIN too.
  const bool negative = value < 0;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (negative) {
    magnitude = 0U - magnitude;
  }
  std::array<char, 12> buffer{};  // sign, ten digits, spare
  const int width = decimal_width(magnitude) + (negative ? 1 : 0);
  char* out = buffer.data() + width;
  while (magnitude >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    *--out = kDigitPairs[pair + 1];
    *--out = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude);
    *--out = kDigitPairs[pair + 1];
    *--out = kDigitPairs[pair];
  } else {
    *--out = static_cast<char>('0' + magnitude);
  }
  if (negative) {
    *--out = '-';
  }
  return {buffer.data(), static_cast<std::size_t>(width)};
}

}  // namespace digitsum
