// Where no file is read with several threads, every input is read as a
// stream: on Windows, where reads at an offset under Wine measured no
// faster than one stream, on POSIX systems other than Linux, and in the
// benchmark's sequential build.

#include "io/input_tokens.hpp"

#include "read/stream_tokens.hpp"

namespace digitsum {

InputTokens read_input_tokens(DescriptorInput& input, std::span<char> block,
                              const ByteScanner& scanner) noexcept {
  return read_stream_tokens(input, block, scanner);
}

}  // namespace digitsum
