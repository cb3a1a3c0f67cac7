#include "token_summary.hpp"

#include "byte_class.hpp"
#include "byte_scan.hpp"

#include <algorithm>

namespace digitsum {
namespace {

std::uint8_t digit_of(char c) noexcept {
  return static_cast<std::uint8_t>(digit_value(static_cast<unsigned char>(c)));
}

void shift_into_tail(std::array<std::uint8_t, kEdgeDigits>& tail, std::string_view bytes) noexcept {
  const std::size_t take = std::min(bytes.size(), kEdgeDigits);
  // Keep the last (10 - take) old values, then add the newest `take`.
  std::copy(tail.begin() + static_cast<std::ptrdiff_t>(take), tail.end(), tail.begin());
  const std::string_view newest = bytes.substr(bytes.size() - take);
  std::transform(newest.begin(), newest.end(), tail.end() - static_cast<std::ptrdiff_t>(take),
                 digit_of);
}

}  // namespace

void append(TokenSummary& summary, std::string_view bytes) noexcept {
  shift_into_tail(summary.tail, bytes);

  std::string_view rest = bytes;
  while (summary.length < kEdgeDigits && !rest.empty()) {
    const std::uint8_t d = digit_of(rest.front());
    summary.head[static_cast<std::size_t>(summary.length)] = d;
    if (d != 0 && summary.first_nonzero == kNoPosition) {
      summary.first_nonzero = summary.length;
    }
    ++summary.length;
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return;
  }
  // Beyond position 10 only the first non-zero digit matters; once it is
  // known, the rest of the token just counts.
  if (summary.first_nonzero_from_10 == kNoPosition) {
    const char* hit = find_nonzero_digit(rest.data(), rest.data() + rest.size());
    if (hit != rest.data() + rest.size()) {
      summary.first_nonzero_from_10 =
          summary.length + static_cast<std::uint64_t>(hit - rest.data());
      summary.first_nonzero = std::min(summary.first_nonzero, summary.first_nonzero_from_10);
    }
  }
  summary.length += rest.size();
}

TokenSummary summarize(std::string_view token) noexcept {
  TokenSummary summary;
  append(summary, token);
  return summary;
}

}  // namespace digitsum
