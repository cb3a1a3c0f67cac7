#ifndef DIGITSUM_SCAN_BYTE_SCANNER_HPP
#define DIGITSUM_SCAN_BYTE_SCANNER_HPP

#include <string_view>

namespace digitsum {

// Returns a pointer to the first byte of [first, last) of its kind, or `last`
// when there is none.
using ByteFinder = const char* (*)(const char* first, const char* last) noexcept;

// One back-end's searches over runs of bytes. Each tests many bytes per step
// (a cheap test that may give a false alarm first, then the exact one), so a
// long run of other bytes costs a fraction of a cycle per byte.
struct ByteScanner {
  std::string_view name;
  bool (*supported)() noexcept;  // whether this processor can run it
  ByteFinder find_space;         // white space (see is_space)
  ByteFinder find_not_space;
  ByteFinder find_space_or_nonzero_digit;  // white space or '1' to '9'
  ByteFinder find_not_digit;               // anything but '0' to '9'
  ByteFinder find_ctrl_z;                  // 0x1A, Windows's end of text
};

}  // namespace digitsum

#endif  // DIGITSUM_SCAN_BYTE_SCANNER_HPP
