// On Windows every input is read as a stream.

#include "io/file_tokens.hpp"

namespace digitsum {

std::optional<FileTokens> read_file_tokens(int /*fd*/, std::span<char> /*block*/,
                                           const ByteScanner& /*scanner*/) noexcept {
  return std::nullopt;
}

}  // namespace digitsum
