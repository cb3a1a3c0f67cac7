#ifndef DIGITSUM_IO_DESCRIPTOR_INPUT_HPP
#define DIGITSUM_IO_DESCRIPTOR_INPUT_HPP

#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <span>

namespace digitsum {

// Input read straight from a file descriptor (see read_descriptor), as a
// ByteSource: a read that fails ends the input, and its error is kept in
// error(). The end of input is final: once a read has found it, no read is
// tried again, as at a console that would wait for a second Ctrl-D.
class DescriptorInput {
 public:
  // With an `end_marker`, the input ends before the first byte it finds
  // (Ctrl-Z where Windows ends text that way).
  explicit DescriptorInput(int fd, ByteFinder end_marker = nullptr) noexcept
      : fd_(fd), end_marker_(end_marker) {}

  [[nodiscard]] std::size_t read_some(std::span<char> buffer) noexcept;
  [[nodiscard]] int error() const noexcept { return error_; }
  [[nodiscard]] int descriptor() const noexcept { return fd_; }

 private:
  int fd_;
  ByteFinder end_marker_;
  bool at_end_ = false;
  int error_ = 0;
};

}  // namespace digitsum

#endif  // DIGITSUM_IO_DESCRIPTOR_INPUT_HPP
