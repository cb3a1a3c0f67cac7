#include "console.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace digitsum {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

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
#else
long long read_fd(int fd, char* data, std::size_t size) noexcept { return ::read(fd, data, size); }
long long write_fd(int fd, const char* data, std::size_t size) noexcept {
  return ::write(fd, data, size);
}
#endif

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const long long wrote = write_fd(fd, bytes.data(), std::min(bytes.size(), kMaxTransfer));
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (wrote == 0) {
      return EIO;  // a zero-byte write would repeat forever
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

}  // namespace

std::size_t StandardInput::read_some(std::span<char> buffer) {
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  for (;;) {
    const long long got = read_fd(kStdin, buffer.data(), size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

int write_standard_output(std::string_view bytes) noexcept { return write_all(kStdout, bytes); }

void write_standard_error(std::string_view bytes) noexcept {
  static_cast<void>(write_all(kStderr, bytes));
}

}  // namespace digitsum
