#ifndef DIGITSUM_CONSOLE_HPP
#define DIGITSUM_CONSOLE_HPP

#include "byte_source.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace digitsum {

// Standard input, read straight from its file descriptor: each read returns
// what the console or pipe has given so far instead of waiting to fill the
// buffer. A read error counts as the end of input.
class StandardInput final : public ByteSource {
 public:
  [[nodiscard]] std::size_t read_some(std::span<char> buffer) override;
};

// Writes all of `bytes` to standard output, unbuffered. Returns 0, or the
// errno value of the write that failed.
[[nodiscard]] int write_standard_output(std::string_view bytes) noexcept;

// Writes `bytes` to standard error, as far as it can.
void write_standard_error(std::string_view bytes) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CONSOLE_HPP
