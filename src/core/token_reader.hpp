#ifndef DIGITSUM_CORE_TOKEN_READER_HPP
#define DIGITSUM_CORE_TOKEN_READER_HPP

#include "core/byte_source.hpp"
#include "core/token_summary.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <span>

namespace digitsum {

// Splits input into white-space separated tokens, summarising each as it
// streams past, so memory stays fixed however long a token is. It asks its
// source for more only when every byte it holds is used up, and the end of
// input is final: once seen, no read is tried again.
class TokenReader {
 public:
  // `buffer` is the working space for blocks of input; it must not be empty.
  // `scanner` searches the blocks.
  TokenReader(ByteSource& source, std::span<char> buffer, const ByteScanner& scanner) noexcept;

  // Skips white space and summarises the token after it, which ends at the
  // next white-space byte (left unread) or at the end of input. At the end
  // of input the token is empty.
  [[nodiscard]] TokenSummary next_token();

  // Reads what an integer extraction would: white space, one optional sign,
  // then digits up to the first byte that is not one. The value is of no
  // use; the read only waits for it.
  void skip_integer();

 private:
  // Makes at least one unread byte available; false at the end of input.
  [[nodiscard]] bool fill();
  // Skips the bytes `find` passes over, across blocks, up to the first it
  // stops at; false when the input ends first.
  [[nodiscard]] bool skip_until(ByteFinder find);
  // Skips white space; false when the input ends first.
  [[nodiscard]] bool skip_space();

  ByteSource& source_;
  std::span<char> buffer_;
  const ByteScanner& scanner_;
  const char* next_;
  const char* end_;
  bool at_end_ = false;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_TOKEN_READER_HPP
