#include "console.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace digitsum {
namespace {

// One read or write moves at most this much, which every platform's count
// type can hold (the Windows run time takes an unsigned int).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30U;

#ifdef _WIN32
using Count = unsigned int;
long long read_fd(int fd, char* data, std::size_t size) noexcept {
  return _read(fd, data, static_cast<Count>(size));
}
long long write_fd(int fd, const char* data, std::size_t size) noexcept {
  return _write(fd, data, static_cast<Count>(size));
}
// The Windows run time has no non-blocking descriptors.
constexpr bool would_block(int /*error*/) noexcept { return false; }
int wait_until_ready(int /*fd*/, bool /*for_writing*/) noexcept { return EINVAL; }
#else
long long read_fd(int fd, char* data, std::size_t size) noexcept { return ::read(fd, data, size); }
long long write_fd(int fd, const char* data, std::size_t size) noexcept {
  return ::write(fd, data, size);
}
constexpr bool would_block(int error) noexcept { return error == EAGAIN || error == EWOULDBLOCK; }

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
#endif

// Runs `transfer` until it moves at least one byte or fails for good:
// interruptions are retried and a descriptor that would block is waited
// on. Returns the count, or -errno.
template <class Transfer>
long long retry(int fd, bool for_writing, Transfer transfer) noexcept {
  for (;;) {
    const long long moved = transfer();
    if (moved >= 0) {
      return moved;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (!would_block(error)) {
      return -error;
    }
    if (const int failed = wait_until_ready(fd, for_writing); failed != 0) {
      return -failed;
    }
  }
}

}  // namespace

bool prepare_standard_input() noexcept {
#ifdef _WIN32
  if (_isatty(kStandardInput) != 0) {
    return false;
  }
  return _setmode(kStandardInput, _O_BINARY) != -1;
#else
#ifdef F_SETPIPE_SZ
  constexpr int kPipeSize = 1 << 20;
  struct stat info {};
  if (::fstat(kStandardInput, &info) == 0 && S_ISFIFO(info.st_mode)) {
    static_cast<void>(::fcntl(kStandardInput, F_SETPIPE_SZ, kPipeSize));
  }
#endif
  return false;
#endif
}

std::size_t DescriptorInput::read_some(std::span<char> buffer) {
  if (error_ != 0 || at_ctrl_z_) {
    return 0;
  }
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  const long long got =
      retry(fd_, false, [this, &buffer, size] { return read_fd(fd_, buffer.data(), size); });
  if (got < 0) {
    error_ = static_cast<int>(-got);
    return 0;
  }
  const char* const first = buffer.data();
  const char* const last = first + got;
  if (!ends_at_ctrl_z_) {
    return static_cast<std::size_t>(got);
  }
  const char* const ctrl_z = scanner_.find_ctrl_z(first, last);
  at_ctrl_z_ = ctrl_z != last;
  return static_cast<std::size_t>(ctrl_z - first);
}

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kMaxTransfer);
    const long long wrote =
        retry(fd, true, [fd, &bytes, size] { return write_fd(fd, bytes.data(), size); });
    if (wrote < 0) {
      return static_cast<int>(-wrote);
    }
    if (wrote == 0) {
      return EIO;  // a zero-byte write would repeat forever
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

}  // namespace digitsum
