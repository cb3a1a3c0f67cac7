#ifndef DIGITSUM_TEXT_DECIMAL_HPP
#define DIGITSUM_TEXT_DECIMAL_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace digitsum {

namespace decimal_detail {

// "00" "01" ... "99": two digits per division.
constexpr std::array<char, 200> make_digit_pairs() noexcept {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

inline constexpr std::array<char, 200> kDigitPairs = make_digit_pairs();

}  // namespace decimal_detail

// The decimal text of an int in a buffer of its own, with nothing to
// allocate: a '-' before a negative value, no '+', no leading zeros, "0"
// for zero. Both the program and inttostr write values this way.
class DecimalText {
 public:
  // The longest text: a sign and ten digits (no NUL is written).
  static constexpr std::size_t kMaxSize = 11;

  constexpr explicit DecimalText(int value) noexcept {
    // The magnitude in unsigned arithmetic: well defined for INT_MIN too.
    const bool negative = value < 0;
    auto magnitude = static_cast<std::uint32_t>(value);
    if (negative) {
      magnitude = 0U - magnitude;
    }
    // Written backwards from the end, two digits per division, so no pass
    // measures the width first.
    std::size_t at = kMaxSize;
    while (magnitude >= 100) {
      at = put_pair(at, magnitude % 100);
      magnitude /= 100;
    }
    if (magnitude >= 10) {
      at = put_pair(at, magnitude);
    } else {
      buffer_[--at] = static_cast<char>('0' + magnitude);
    }
    if (negative) {
      buffer_[--at] = '-';
    }
    start_ = at;
  }

  [[nodiscard]] constexpr std::string_view view() const noexcept {
    return {buffer_.data() + start_, kMaxSize - start_};
  }

 private:
  // Writes the two digits of `pair` (below 100) just before `at`, and
  // returns where they start.
  constexpr std::size_t put_pair(std::size_t at, std::uint32_t pair) noexcept {
    const std::size_t from = 2 * static_cast<std::size_t>(pair);
    buffer_[at - 2] = decimal_detail::kDigitPairs[from];
    buffer_[at - 1] = decimal_detail::kDigitPairs[from + 1];
    return at - 2;
  }

  std::array<char, kMaxSize> buffer_{};
  std::size_t start_ = kMaxSize;
};

}  // namespace digitsum

#endif  // DIGITSUM_TEXT_DECIMAL_HPP
