#ifndef DIGITSUM_IO_INPUT_TOKENS_HPP
#define DIGITSUM_IO_INPUT_TOKENS_HPP

#include "io/descriptor_input.hpp"
#include "read/read_prefix.hpp"
#include "scan/byte_scanner.hpp"

#include <span>

namespace digitsum {

// Reads the first two tokens of `input` as a reader in order would, with
// `block` as the buffer that reads go into. On Linux a regular file with
// enough left to read is read by several threads at once (read_tokens_at
// and plan_read tell how); every other input, and every input elsewhere,
// is read as a stream (read_stream_tokens).
//
// Either way the input is left so that a read that goes on after the
// tokens takes first the bytes of `block` that the result holds, then
// `input`, and so reads on exactly where a reader in order would.
[[nodiscard]] InputTokens read_input_tokens(DescriptorInput& input, std::span<char> block,
                                            const ByteScanner& scanner) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_IO_INPUT_TOKENS_HPP
