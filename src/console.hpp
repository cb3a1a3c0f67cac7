#ifndef DIGITSUM_CONSOLE_HPP
#define DIGITSUM_CONSOLE_HPP

#include "byte_scan.hpp"
#include "byte_source.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace digitsum {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Readies standard input for reading in large blocks, and returns whether
// its reader must end it at the first Ctrl-Z itself. On Linux a pipe grows
// to 1 MiB where the system allows it (a refusal changes nothing). On
// Windows a file or pipe is read in binary mode, which spares the run
// time's text translation; for tokens that reads the same, since CR LF is
// white space either way, once the input ends at Ctrl-Z as text mode does.
// A console stays in text mode.
[[nodiscard]] bool prepare_standard_input() noexcept;

// Input read straight from a file descriptor: each read returns what the
// file, console or pipe has given so far instead of waiting to fill the
// buffer. Interrupted reads are retried, and a descriptor left non-blocking
// is waited on until it is readable. Any other failure ends the input and is
// kept in error().
class DescriptorInput final : public ByteSource {
 public:
  // With `ends_at_ctrl_z` the input ends before its first Ctrl-Z (0x1A),
  // which `scanner` looks for.
  DescriptorInput(int fd, bool ends_at_ctrl_z, const ByteScanner& scanner) noexcept
      : fd_(fd), ends_at_ctrl_z_(ends_at_ctrl_z), scanner_(scanner) {}

  [[nodiscard]] std::size_t read_some(std::span<char> buffer) override;
  [[nodiscard]] int error() const noexcept override { return error_; }

 private:
  int fd_;
  bool ends_at_ctrl_z_;
  const ByteScanner& scanner_;
  bool at_ctrl_z_ = false;
  int error_ = 0;
};

// Writes all of `bytes` to `fd`, unbuffered, waiting while a non-blocking
// descriptor is full. Returns 0, or the errno value of the write that
// failed.
[[nodiscard]] int write_all(int fd, std::string_view bytes) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CONSOLE_HPP
