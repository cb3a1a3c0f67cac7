#ifndef DIGITSUM_CORE_TRANSFER_HPP
#define DIGITSUM_CORE_TRANSFER_HPP

#include <cstddef>

namespace digitsum {

// What one read or write moved: a count of bytes, or, when `error` is not 0,
// the system's code for why the call failed (an errno value on POSIX, a
// Win32 error code on Windows).
struct Transfer {
  std::size_t bytes = 0;
  int error = 0;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_TRANSFER_HPP
