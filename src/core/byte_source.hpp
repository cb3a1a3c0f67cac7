#ifndef DIGITSUM_CORE_BYTE_SOURCE_HPP
#define DIGITSUM_CORE_BYTE_SOURCE_HPP

#include <cstddef>
#include <span>

namespace digitsum {

// Where input bytes come from: a file descriptor, or memory in tests.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ByteSource(ByteSource&&) = delete;
  ByteSource& operator=(ByteSource&&) = delete;
  virtual ~ByteSource() = default;

  // Stores the bytes that are available now, at most buffer.size() of them,
  // waiting only while there are none, and returns how many it stored.
  // 0 means that no more will come: the end of input, or a failed read.
  [[nodiscard]] virtual std::size_t read_some(std::span<char> buffer) = 0;

  // 0 while every read has succeeded; after a failed read, its errno value,
  // which tells the failure from the end of input.
  [[nodiscard]] virtual int error() const noexcept = 0;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_BYTE_SOURCE_HPP
