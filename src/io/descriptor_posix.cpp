// Descriptors on POSIX systems.

#include "io/descriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace digitsum {
namespace {

// One call moves at most this much.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30U;

// Sleeps until `fd` is readable (or writable), so a non-blocking descriptor
// costs no CPU while it has nothing to give or no room to take. Returns 0,
// or the errno value of a failed poll.
int wait_until_ready(int fd, bool for_writing) noexcept {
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

// Runs `call` (a read or write that returns a count or -1) until it moves
// at least one byte or fails for good: interruptions are retried and a
// descriptor that would block is waited on.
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

}  // namespace

bool prepare_standard_input() noexcept {
#ifdef F_SETPIPE_SZ
  constexpr int kPipeSize = 1 << 20;
  struct stat info {};
  if (::fstat(kStandardInput, &info) == 0 && S_ISFIFO(info.st_mode)) {
    static_cast<void>(::fcntl(kStandardInput, F_SETPIPE_SZ, kPipeSize));
  }
#endif
  return false;
}

Transfer read_descriptor(int fd, std::span<char> buffer) noexcept {
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  return retry(fd, false, [fd, &buffer, size] { return ::read(fd, buffer.data(), size); });
}

Transfer write_descriptor(int fd, std::string_view bytes) noexcept {
  const std::size_t size = std::min(bytes.size(), kMaxTransfer);
  const Transfer wrote =
      retry(fd, true, [fd, &bytes, size] { return ::write(fd, bytes.data(), size); });
  // A write that takes nothing would be repeated forever.
  return wrote.error == 0 && wrote.bytes == 0 && size != 0 ? Transfer{0, EIO} : wrote;
}

const char* error_text(int error, std::span<char> /*room*/) noexcept {
  return std::strerror(error);
}

}  // namespace digitsum
