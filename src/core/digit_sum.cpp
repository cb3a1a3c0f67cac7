#include "core/digit_sum.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace digitsum {
namespace {

constexpr std::uint64_t kMax = kMaxValue;
constexpr std::size_t kWindow = TokenSummary::kWindow;
// The value saturates at kMax + 1 and grows by at most 100 times plus 18.
static_assert(kMax < std::numeric_limits<std::uint64_t>::max() / 100 - 18);

// Why a summary is enough. Write s_k = digit(S[k]) + digit(L[m-1-k]) for
// k < m; every pass k >= m adds two zero digits. Each pass writes in front of
// the ones before it and they run from k = n down to 0, so the text reads
//   s_0 s_1 ... s_(m-1) followed by n - m + 1 zeros,
// and the printed value is Q = value(s_0 s_1 ... s_(m-1)) * 10^(n-m).
// Let W be the number of digits of kMaxValue (the summary's window), so
// kMaxValue < 10^W. Let k0 be the first pass with s_k0 != 0. Earlier passes
// each write one '0', a leading zero. From k0 on every pass writes at least
// one digit, so if m - k0 > W then Q >= 10^W > kMaxValue. Q can therefore
// fit only when every pass k < m - W is zero, that is when
//   S has no non-zero digit at positions 0 .. m-W-1 (its first non-zero
//   digit stands at m - W or later), and
//   L has no non-zero digit at positions W .. m-1 (its first non-zero digit
//   past the head stands at m or later).
// The passes left, k = max(0, m-W) .. m-1, read S at positions m-W .. m-1
// (its tail) and L at positions W-1 .. 0 (its head). Finally, a non-zero
// value times 10^(n-m) fits only if n - m <= W - 1.

// value * 10^width(sum) + sum, saturated just above kMaxValue.
constexpr std::uint64_t append_decimal(std::uint64_t value, unsigned sum) noexcept {
  const std::uint64_t shifted = value * (sum >= 10 ? 100 : 10) + sum;
  return shifted > kMax ? kMax + 1 : shifted;
}

}  // namespace

Value digit_sum(const TokenSummary& first, const TokenSummary& second) noexcept {
  const bool swap = second.length > first.length;
  const TokenSummary& longer = swap ? second : first;
  const TokenSummary& shorter = swap ? first : second;
  const std::uint64_t n = longer.length;
  const std::uint64_t m = shorter.length;

  std::uint64_t lead = 0;  // first pass that can be non-zero if Q fits
  if (m > kWindow) {
    lead = m - kWindow;
    if (shorter.first_nonzero < lead || longer.first_nonzero_past_head < m) {
      return kMaxValue;
    }
  }

  std::uint64_t value = 0;  // saturates at kMax + 1
  for (std::uint64_t k = lead; k < m; ++k) {
    const auto from_end = static_cast<std::size_t>(m - 1 - k);  // < kWindow
    const unsigned sum =
        unsigned{shorter.tail[kWindow - 1 - from_end]} + unsigned{longer.head[from_end]};
    value = append_decimal(value, sum);
  }
  if (value == 0) {
    return 0;
  }
  for (std::uint64_t zeros = n - m; zeros > 0 && value <= kMax; --zeros) {
    value *= 10;
  }
  return value > kMax ? kMaxValue : static_cast<Value>(value);
}

}  // namespace digitsum
