#ifndef DIGITSUM_TESTS_TOKEN_READER_HPP
#define DIGITSUM_TESTS_TOKEN_READER_HPP

// The reference reader of tokens from a stream: one token after another,
// each summarised as it streams past. The program reads both tokens at
// once by chunk summaries (read_stream_tokens); this reader, written the
// plain way, is what the differential tests hold it to.

#include "core/byte_source.hpp"
#include "core/token_summary.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace digitsum::testing_support {

// Splits input into white-space separated tokens, summarising each as it
// streams past, so memory stays fixed however long a token is. It asks its
// source for more only when every byte it holds is used up, and the end of
// input is final: once seen, no read is tried again.
template <ByteSource Source>
class TokenReader {
 public:
  // `buffer` is the working space for blocks of input; it must not be empty.
  // `scanner` searches the blocks.
  TokenReader(Source& source, std::span<char> buffer, const ByteScanner& scanner) noexcept
      : source_(source),
        buffer_(buffer),
        scanner_(scanner),
        next_(buffer.data()),
        end_(buffer.data()) {}

  // Skips white space and summarises the token after it, which ends at the
  // next white-space byte (left unread) or at the end of input. At the end
  // of input the token is empty.
  [[nodiscard]] TokenSummary next_token() {
    TokenSummary token;
    if (!skip_until(scanner_.find_not_space)) {
      return token;
    }
    // The token runs to the next white-space byte. A block that ends inside
    // it is summarised whole before the next is read.
    while (fill()) {
      const auto available = static_cast<std::size_t>(end_ - next_);
      const std::size_t took = append(token, std::string_view(next_, available), scanner_);
      next_ += took;
      if (took != available) {
        break;
      }
    }
    return token;
  }

  // How many bytes it has read from its source and not yet used: the
  // reader stands that many bytes before the source's position.
  [[nodiscard]] std::size_t held() const noexcept { return static_cast<std::size_t>(end_ - next_); }

 private:
  // Makes at least one unread byte available; false at the end of input.
  [[nodiscard]] bool fill() {
    if (next_ != end_) {
      return true;
    }
    if (at_end_) {
      return false;
    }
    const std::size_t got = source_.read_some(buffer_);
    next_ = buffer_.data();
    end_ = next_ + got;
    at_end_ = got == 0;
    return !at_end_;
  }

  // Skips the bytes `find` passes over, across blocks, up to the first it
  // stops at; false when the input ends first.
  [[nodiscard]] bool skip_until(ByteFinder find) {
    while (fill()) {
      next_ = find(next_, end_);
      if (next_ != end_) {
        return true;
      }
    }
    return false;
  }

  Source& source_;
  std::span<char> buffer_;
  const ByteScanner& scanner_;
  const char* next_;
  const char* end_;
  bool at_end_ = false;
};

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_TOKEN_READER_HPP
