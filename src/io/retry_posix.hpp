#ifndef DIGITSUM_IO_RETRY_POSIX_HPP
#define DIGITSUM_IO_RETRY_POSIX_HPP

// Retrying the calls of a descriptor on POSIX, for the files of io/ alone.

#include "core/transfer.hpp"

#include <cerrno>
#include <cstddef>

#include <poll.h>
#include <sys/types.h>

namespace digitsum::posix {

// Sleeps until `fd` is readable (or writable), so a non-blocking descriptor
// costs no CPU while it has nothing to give or no room to take. Returns 0,
// or the errno value of a failed poll.
inline int wait_until_ready(int fd, bool for_writing) noexcept {
  pollfd request{};
  request.fd = fd;
  request.events = for_writing ? POLLOUT : POLLIN;
  while (::poll(&request, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Runs `call` (a read or write on `fd` that returns a count or -1) until it
// moves at least one byte, meets the end, or fails for good: interruptions
// are retried and a descriptor that would block is waited on.
template <class Call>
Transfer retry(int fd, bool for_writing, Call call) noexcept {
  for (;;) {
    const ssize_t moved = call();
    if (moved >= 0) {
      return {static_cast<std::size_t>(moved), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
      return {0, error};
    }
    if (const int failed = wait_until_ready(fd, for_writing); failed != 0) {
      return {0, failed};
    }
  }
}

}  // namespace digitsum::posix

#endif  // DIGITSUM_IO_RETRY_POSIX_HPP
