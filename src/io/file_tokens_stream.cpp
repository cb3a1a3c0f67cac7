// Where no file is read with several threads, every input is read as a
// stream: on Windows, where reads at an offset under Wine measured no
// faster than one stream, and in the benchmark's sequential build.

#include "io/file_tokens.hpp"

namespace digitsum {

std::optional<FileTokens> read_file_tokens(int /*fd*/, std::span<char> /*block*/,
                                           const ByteScanner& /*scanner*/) noexcept {
  return std::nullopt;
}

}  // namespace digitsum
