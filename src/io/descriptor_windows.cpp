// Descriptors of the Windows C run time. Errors are Win32 error codes, so a
// failure reads as the system names it ("The pipe is being closed.", "The
// handle is invalid.") rather than as the run time's few errno values,
// which map most of them to "Invalid argument".

#include "io/descriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace digitsum {
namespace {

// The Win32 error behind a failed call of the run time. The run time keeps
// the system's code in the thread's last error when the system failed; when
// it refused the call itself (a descriptor that is not open), only errno
// tells, and is turned into the system's code for the same.
DWORD last_error(int run_time_error) noexcept {
  if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) {
    return error;
  }
  switch (run_time_error) {
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Runs `call` (a read or write that returns a count or -1) until it
// succeeds or fails with something other than an interruption. The run time
// has no non-blocking descriptors to wait on.
template <class Call>
Transfer retry(Call call) noexcept {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int moved = call();
    if (moved >= 0) {
      return {static_cast<std::size_t>(moved), 0};
    }
    if (errno != EINTR) {
      return {0, static_cast<int>(last_error(errno))};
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
  const Transfer wrote = retry([fd, &bytes, size] { return _write(fd, bytes.data(), size); });
  // A write that takes nothing would be repeated forever.
  return wrote.error == 0 && wrote.bytes == 0 && size != 0 ? Transfer{0, ERROR_WRITE_FAULT} : wrote;
}

const char* error_text(int error, std::span<char> room) noexcept {
  if (room.empty()) {
    return "";
  }
  // One line: the system's line breaks become spaces.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, static_cast<DWORD>(error), 0, room.data(), static_cast<DWORD>(room.size()), nullptr);
  std::size_t end = length;
  if (end == 0) {
    // No text for it: the code itself, as the system's tools show one.
    static_cast<void>(std::snprintf(room.data(), room.size(), "error %d", error));
    return room.data();
  }
  while (end > 0 && (room[end - 1] == ' ' || room[end - 1] == '.')) {
    --end;
  }
  room[std::min(end, room.size() - 1)] = '\0';
  return room.data();
}

}  // namespace digitsum
