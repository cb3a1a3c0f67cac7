#include "core/token_summary.hpp"

#include "text/byte_class.hpp"

#include <algorithm>

namespace digitsum {
namespace {

std::uint8_t digit_of(char c) noexcept { return static_cast<std::uint8_t>(digit_value(c)); }

// Moves the newest bytes of the token into the tail window.
void shift_into_tail(std::array<std::uint8_t, TokenSummary::kWindow>& tail,
                     std::string_view newest) noexcept {
  const std::size_t take = std::min(newest.size(), TokenSummary::kWindow);
  const std::size_t keep = TokenSummary::kWindow - take;
  const char* from = newest.data() + (newest.size() - take);
  std::array<std::uint8_t, TokenSummary::kWindow> next{};
  for (std::size_t i = 0; i < TokenSummary::kWindow; ++i) {
    next[i] = i < keep ? tail[i + take] : digit_of(from[i - keep]);
  }
  tail = next;
}

}  // namespace

std::size_t append(TokenSummary& summary, std::string_view bytes,
                   const ByteScanner& scanner) noexcept {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* p = begin;
  // Whether the byte at p still belongs to the token.
  const auto in_token = [&p, end] { return p != end && !is_space(*p); };

  // The head is kept digit by digit.
  while (summary.length < TokenSummary::kWindow && in_token()) {
    const std::uint8_t d = digit_of(*p);
    summary.head[static_cast<std::size_t>(summary.length)] = d;
    if (d != 0 && summary.first_nonzero == kNoPosition) {
      summary.first_nonzero = summary.length;
    }
    ++summary.length;
    ++p;
  }
  // Past the head only the first non-zero digit matters, and one scan finds
  // both it and the end of the token.
  if (summary.first_nonzero_past_head == kNoPosition && in_token()) {
    const char* hit = scanner.find_space_or_nonzero_digit(p, end);
    summary.length += static_cast<std::uint64_t>(hit - p);
    p = hit;
    if (in_token()) {
      summary.first_nonzero_past_head = summary.length;
      summary.first_nonzero = std::min(summary.first_nonzero, summary.first_nonzero_past_head);
    }
  }
  // Once it is known, the rest of the token only counts.
  if (in_token()) {
    const char* stop = scanner.find_space(p, end);
    summary.length += static_cast<std::uint64_t>(stop - p);
    p = stop;
  }

  const auto took = static_cast<std::size_t>(p - begin);
  shift_into_tail(summary.tail, bytes.substr(0, took));
  return took;
}

TokenSummary summarize(std::string_view text, const ByteScanner& scanner) noexcept {
  TokenSummary summary;
  static_cast<void>(append(summary, text, scanner));
  return summary;
}

}  // namespace digitsum
