#include "core/token_reader.hpp"

#include <string_view>

namespace digitsum {

TokenReader::TokenReader(ByteSource& source, std::span<char> buffer,
                         const ByteScanner& scanner) noexcept
    : source_(source),
      buffer_(buffer),
      scanner_(scanner),
      next_(buffer.data()),
      end_(buffer.data()) {}

bool TokenReader::fill() {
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

bool TokenReader::skip_until(ByteFinder find) {
  while (fill()) {
    next_ = find(next_, end_);
    if (next_ != end_) {
      return true;
    }
  }
  return false;
}

bool TokenReader::skip_space() { return skip_until(scanner_.find_not_space); }

TokenSummary TokenReader::next_token() {
  TokenSummary token;
  if (!skip_space()) {
    return token;
  }
  // The token runs to the next white-space byte. A block that ends inside it
  // is summarised whole before the next is read.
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

void TokenReader::skip_integer() {
  if (!skip_space()) {
    return;
  }
  if (*next_ == '+' || *next_ == '-') {
    ++next_;
  }
  static_cast<void>(skip_until(scanner_.find_not_digit));
}

}  // namespace digitsum
