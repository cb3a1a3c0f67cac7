#ifndef DIGITSUM_BYTE_SCAN_HPP
#define DIGITSUM_BYTE_SCAN_HPP

namespace digitsum {

// Each returns a pointer to the first byte of [first, last) of its kind, or
// `last` when there is none. They test many bytes per step (SSE2 where the
// target has it, eight-byte words elsewhere), so a long run of other bytes
// costs a fraction of a cycle per byte.

// First white-space byte (see is_space).
[[nodiscard]] const char* find_space(const char* first, const char* last) noexcept;

// First byte that is white space or one of '1' to '9'.
[[nodiscard]] const char* find_space_or_nonzero_digit(const char* first, const char* last) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_BYTE_SCAN_HPP
