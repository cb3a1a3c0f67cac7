#ifndef DIGITSUM_IO_DESCRIPTOR_HPP
#define DIGITSUM_IO_DESCRIPTOR_HPP

#include "core/transfer.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace digitsum {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// One read or write moves at most this much, which the Windows run time's
// unsigned int count can hold.
inline constexpr std::size_t kMaxTransfer = std::size_t{1} << 30U;

// Readies standard input for reading in large blocks, and returns whether
// its reader must end it at the first Ctrl-Z itself. On Linux a pipe grows
// to 1 MiB where the system allows it (a refusal changes nothing). On
// Windows a file or pipe is read in binary mode, which spares the run
// time's text translation; for tokens that reads the same, since CR LF is
// white space either way, once the input ends at Ctrl-Z as text mode does.
// A console stays in text mode.
[[nodiscard]] bool prepare_standard_input() noexcept;

// One read or write on `fd`: it returns what the file, console or pipe took
// or gave, at least one byte, instead of waiting to fill the buffer (a read
// gives 0 only at the end of input; a write that takes nothing of a
// non-empty text fails). Interrupted calls are retried, and a descriptor
// left non-blocking is waited on until it is ready.
[[nodiscard]] Transfer read_descriptor(int fd, std::span<char> buffer) noexcept;
[[nodiscard]] Transfer write_descriptor(int fd, std::string_view bytes) noexcept;

// Writes all of `bytes` to `fd`, unbuffered. Returns 0, or the error code of
// the write that failed.
[[nodiscard]] int write_all(int fd, std::string_view bytes) noexcept;

// The system's own text for an error code of a transfer, on one line and
// without a final full stop. It may be written into `room`, cut short if it
// does not fit, and stays valid while `room` does.
[[nodiscard]] const char* error_text(int error, std::span<char> room) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_IO_DESCRIPTOR_HPP
