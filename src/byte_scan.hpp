#ifndef DIGITSUM_BYTE_SCAN_HPP
#define DIGITSUM_BYTE_SCAN_HPP

namespace digitsum {

// Each returns a pointer to the first byte of [first, last) of its kind, or
// `last` when there is none. Both scan eight bytes per step, so a long run
// of uninteresting bytes costs a fraction of a cycle per byte.

// First white-space byte (see is_space).
[[nodiscard]] const char* find_space(const char* first, const char* last) noexcept;

// First byte '1' to '9'.
[[nodiscard]] const char* find_nonzero_digit(const char* first, const char* last) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_BYTE_SCAN_HPP
