#ifndef DIGITSUM_TEXT_BYTE_CLASS_HPP
#define DIGITSUM_TEXT_BYTE_CLASS_HPP

namespace digitsum {

// White space as the "C" locale defines it, whatever locale the process runs
// in: space, \t, \n, \v, \f and \r. Bytes at or above 0x80 never are.
[[nodiscard]] constexpr bool is_space(unsigned char c) noexcept {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

[[nodiscard]] constexpr bool is_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool is_nonzero_digit(unsigned char c) noexcept {
  return c >= '1' && c <= '9';
}

// The byte that ends text input on Windows (Ctrl-Z).
inline constexpr unsigned char kCtrlZ = 0x1A;

// The value a byte contributes to a pass sum: 0 to 9 for '0' to '9', and 0
// for every other byte.
[[nodiscard]] constexpr unsigned digit_value(unsigned char c) noexcept {
  const unsigned d = static_cast<unsigned>(c) - unsigned{'0'};
  return d < 10 ? d : 0;
}

// The same for a byte held as char, whose signedness varies by platform: it
// is classified as the unsigned byte it holds, so a byte from 0x80 up is
// never white space or a digit.
[[nodiscard]] constexpr bool is_space(char c) noexcept {
  return is_space(static_cast<unsigned char>(c));
}
[[nodiscard]] constexpr bool is_digit(char c) noexcept {
  return is_digit(static_cast<unsigned char>(c));
}
[[nodiscard]] constexpr bool is_nonzero_digit(char c) noexcept {
  return is_nonzero_digit(static_cast<unsigned char>(c));
}
[[nodiscard]] constexpr unsigned digit_value(char c) noexcept {
  return digit_value(static_cast<unsigned char>(c));
}

}  // namespace digitsum

#endif  // DIGITSUM_TEXT_BYTE_CLASS_HPP
