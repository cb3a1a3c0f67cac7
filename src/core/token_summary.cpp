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
  shift_into_tail(summary.tail, std::string_view(bytes.data(), took));
  return took;
}

// Why the join is exact. Let x and y be the bytes of front and back, of
// lengths a and b, W the window, and z = xy; z's position i holds x's
// position i when i < a and y's position i - a otherwise.
// - Length: a + b.
// - Head, position i < min(a + b, W): x's head[i] when i < a (i < W), and
//   y's head[i - a] otherwise (i - a < W, i - a < b). Past a + b, y's head
//   slots are 0, so the result's unused slots are 0 too.
// - Tail, j positions before z's last, j < min(a + b, W): y's when j < b,
//   the same slot of y's tail; otherwise x's position a - 1 - (j - b), the
//   slot j - b before the last of x's tail (j - b < W). Past a + b that slot
//   is one of x's unused ones, 0.
// - First non-zero: x's when x has one, else a + y's, else none.
// - First non-zero past the head, the first non-zero position i >= W of z.
//   If x has one past its head it is the answer: x's positions are z's.
//   Otherwise x is zero from W on, and the answer is a + p for y's first
//   non-zero position p with a + p >= W. When a >= W that holds for every
//   p: y's first non-zero. When a < W it asks for p >= W - a: y's head
//   slots W - a .. W - 1 (0 past b) give the positions below W, and y's
//   first non-zero past its head the rest.
// Every field of the result is thus that of the summary of z: concat(S(x),
// S(y)) = S(xy) for any x and y without white space, where S(x) is what
// append gives an empty summary for x.
// Hence concat(concat(S(x), S(y)), S(w)) = S(xyw) = concat(S(x), concat(
// S(y), S(w))), and S("") = TokenSummary{} leaves the other side as it is.
// Every summary append and concat make is S of its bytes. No
// sum overflows: positions are below lengths, and a + b is the length of
// bytes that exist.
TokenSummary concat(const TokenSummary& front, const TokenSummary& back) noexcept {
  constexpr std::size_t kWindow = TokenSummary::kWindow;
  const std::uint64_t a = front.length;
  const std::uint64_t b = back.length;

  TokenSummary joined;
  joined.length = a + b;
  // Front's head slots, then back's from its first; back's tail slots,
  // then front's before them from its last.
  const auto from_front = static_cast<std::size_t>(std::min<std::uint64_t>(a, kWindow));
  const auto from_back = static_cast<std::size_t>(std::min<std::uint64_t>(b, kWindow));
  joined.head = front.head;
  std::copy_n(back.head.begin(), kWindow - from_front, joined.head.begin() + from_front);
  joined.tail = back.tail;
  std::copy_n(front.tail.begin() + from_back, kWindow - from_back, joined.tail.begin());

  if (front.first_nonzero != kNoPosition) {
    joined.first_nonzero = front.first_nonzero;
  } else if (back.first_nonzero != kNoPosition) {
    joined.first_nonzero = a + back.first_nonzero;
  }

  if (front.first_nonzero_past_head != kNoPosition) {
    joined.first_nonzero_past_head = front.first_nonzero_past_head;
  } else if (a >= kWindow) {
    if (back.first_nonzero != kNoPosition) {
      joined.first_nonzero_past_head = a + back.first_nonzero;
    }
  } else {
    for (auto p = static_cast<std::size_t>(kWindow - a); p < kWindow; ++p) {
      if (back.head[p] != 0) {
        joined.first_nonzero_past_head = a + p;
        break;
      }
    }
    if (joined.first_nonzero_past_head == kNoPosition &&
        back.first_nonzero_past_head != kNoPosition) {
      joined.first_nonzero_past_head = a + back.first_nonzero_past_head;
    }
  }
  return joined;
}

}  // namespace digitsum
