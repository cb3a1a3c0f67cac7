// Descriptors on POSIX systems.

#include "io/descriptor.hpp"

#include "io/retry_posix.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace digitsum {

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
  return posix::retry(fd, false, [fd, &buffer, size] { return ::read(fd, buffer.data(), size); });
}

Transfer write_descriptor(int fd, std::string_view bytes) noexcept {
  const std::size_t size = std::min(bytes.size(), kMaxTransfer);
  const Transfer wrote =
      posix::retry(fd, true, [fd, &bytes, size] { return ::write(fd, bytes.data(), size); });
  // A write that takes nothing would be repeated forever.
  return wrote.error == 0 && wrote.bytes == 0 && size != 0 ? Transfer{0, EIO} : wrote;
}

const char* error_text(int error, std::span<char> /*room*/) noexcept {
  return std::strerror(error);
}

}  // namespace digitsum
