#ifndef DIGITSUM_SCAN_KINDS_HPP
#define DIGITSUM_SCAN_KINDS_HPP

#include "text/byte_class.hpp"

namespace digitsum::byte_kind {

// The kinds of byte the scanners search for, tested one byte at a time.
// Every back-end's kind derives from one of these and adds its tests of
// many bytes at once. The byte test searches what those cannot: in the
// word back-end, the bytes before its first aligned word and after its
// last step, and a step that raised an alarm, for the exact position; in a
// vector back-end, which finds the position from its vector's marks, only
// a range shorter than one vector.

struct Space {
  static constexpr bool matches(char c) noexcept { return is_space(c); }
};

struct NotSpace {
  static constexpr bool matches(char c) noexcept { return !is_space(c); }
};

struct SpaceOrNonzeroDigit {
  static constexpr bool matches(char c) noexcept { return is_space(c) || is_nonzero_digit(c); }
};

struct NotDigit {
  static constexpr bool matches(char c) noexcept { return !is_digit(c); }
};

struct CtrlZ {
  static constexpr bool matches(char c) noexcept { return static_cast<unsigned char>(c) == kCtrlZ; }
};

// The first byte of [first, last) that `Kind` matches, or `last`.
template <class Kind>
constexpr const char* find_bytewise(const char* first, const char* last) noexcept {
  while (first != last && !Kind::matches(*first)) {
    ++first;
  }
  return first;
}

}  // namespace digitsum::byte_kind

#endif  // DIGITSUM_SCAN_KINDS_HPP
