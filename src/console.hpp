#ifndef DIGITSUM_CONSOLE_HPP
#define DIGITSUM_CONSOLE_HPP

#include "byte_source.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace digitsum {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Input read straight from a file descriptor: each read returns what the
// file, console or pipe has given so far instead of waiting to fill the
// buffer. Interrupted reads are retried, and a descriptor left non-blocking
// is waited on until it is readable. Any other failure ends the input and is
// kept in error().
class DescriptorInput final : public ByteSource {
 public:
  explicit DescriptorInput(int fd) noexcept : fd_(fd) {}

  [[nodiscard]] std::size_t read_some(std::span<char> buffer) override;
  [[nodiscard]] int error() const noexcept override { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Writes all of `bytes` to `fd`, unbuffered, waiting while a non-blocking
// descriptor is full. Returns 0, or the errno value of the write that
// failed.
[[nodiscard]] int write_all(int fd, std::string_view bytes) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CONSOLE_HPP
