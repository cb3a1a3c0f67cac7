// Descriptors of the Windows C run time.

#include "io/descriptor.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <io.h>

namespace digitsum {
namespace {

// One call moves at most this much, which the run time's unsigned int
// count can hold.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30U;

// Runs `call` (a read or write that returns a count or -1) until it
// succeeds or fails with something other than an interruption. The run time
// has no non-blocking descriptors to wait on.
template <class Call>
Transfer retry(Call call) noexcept {
  for (;;) {
    const int moved = call();
    if (moved >= 0) {
      return {static_cast<std::size_t>(moved), 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

}  // namespace

bool prepare_standard_input() noexcept {
  if (_isatty(kStandardInput) != 0) {
    return false;
  }
  return _setmode(kStandardInput, _O_BINARY) != -1;
}

Transfer read_descriptor(int fd, std::span<char> buffer) noexcept {
  const auto size = static_cast<unsigned int>(std::min(buffer.size(), kMaxTransfer));
  return retry([fd, &buffer, size] { return _read(fd, buffer.data(), size); });
}

Transfer write_descriptor(int fd, std::string_view bytes) noexcept {
  const auto size = static_cast<unsigned int>(std::min(bytes.size(), kMaxTransfer));
  return retry([fd, &bytes, size] { return _write(fd, bytes.data(), size); });
}

}  // namespace digitsum
