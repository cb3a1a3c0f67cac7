#ifndef DIGITSUM_READ_STREAM_TOKENS_HPP
#define DIGITSUM_READ_STREAM_TOKENS_HPP

#include "core/byte_source.hpp"
#include "core/transfer.hpp"
#include "read/read_prefix.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <span>

namespace digitsum {

// The first two tokens of `source`, read in order into `block` a read at a
// time, each read summarised and joined onto what came before, until they
// are settled, the input ends or a read fails. It asks for no byte after
// the read in which they settle, and none after the end of input; the
// result says which bytes of `block` follow them. Offsets count from the
// source's first byte.
template <ByteSource Source>
[[nodiscard]] InputTokens read_stream_tokens(Source& source, std::span<char> block,
                                             const ByteScanner& scanner) {
  InOrderRead read(0);
  while (!read.prefix.finished()) {
    const std::size_t got = source.read_some(block);
    read.add(block, {got, got == 0 ? source.error() : 0}, scanner);
  }
  return read.result();
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_STREAM_TOKENS_HPP
