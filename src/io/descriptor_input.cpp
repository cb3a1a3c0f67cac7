#include "io/descriptor_input.hpp"

#include "core/byte_source.hpp"
#include "io/descriptor.hpp"

namespace digitsum {

static_assert(ByteSource<DescriptorInput>);

std::size_t DescriptorInput::read_some(std::span<char> buffer) noexcept {
  if (error_ != 0 || at_end_) {
    return 0;
  }
  const Transfer got = read_descriptor(fd_, buffer);
  if (got.error != 0) {
    error_ = got.error;
    return 0;
  }
  at_end_ = got.bytes == 0;
  if (end_marker_ == nullptr) {
    return got.bytes;
  }
  // The marker ends the input; the bytes before it are the last.
  const char* const first = buffer.data();
  const char* const last = first + got.bytes;
  const char* const marker = end_marker_(first, last);
  at_end_ = at_end_ || marker != last;
  return static_cast<std::size_t>(marker - first);
}

}  // namespace digitsum
