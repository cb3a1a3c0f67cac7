#include "digit_sum.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace digitsum {
namespace {

constexpr std::uint64_t kMax = INT_MAX;

// Why a summary is enough. Write s_k = digit(S[k]) + digit(L[m-1-k]) for
// k < m; every pass k >= m adds two zero digits. Each pass writes in front of the
// ones before it and they run from k = n down to 0, so the text reads
//   s_0 s_1 ... s_(m-1) followed by n - m + 1 zeros,
// and the printed value is Q = value(s_0 s_1 ... s_(m-1)) * 10^(n-m).
// Let k0 be the first pass with s_k0 != 0. Earlier passes each write one
// '0', a leading zero. From k0 on every pass writes at least one digit, so
// if m - k0 > 10 then Q >= 10^10 > INT_MAX. Q can therefore fit only when
// every pass k < m - 10 is zero, that is when
//   S has no non-zero digit at positions 0 .. m-11 (its first non-zero
//   digit stands at m - 10 or later), and
//   L has no non-zero digit at positions 10 .. m-1 (its first non-zero
//   digit from position 10 on stands at m or later).
// The passes left, k = max(0, m-10) .. m-1, read S at positions m-10 .. m-1
// (its last ten) and L at positions 9 .. 0 (its first ten). Finally, a
// non-zero value times 10^(n-m) fits only if n - m <= 9.

// value * 10^width(sum) + sum, saturated just above INT_MAX.
constexpr std::uint64_t append_decimal(std::uint64_t value, unsigned sum) noexcept {
  const std::uint64_t shifted = value * (sum >= 10 ? 100 : 10) + sum;
  return shifted > kMax ? kMax + 1 : shifted;
}

}  // namespace

int digit_sum(const TokenSummary& first, const TokenSummary& second) noexcept {
  const bool swap = second.length > first.length;
  const TokenSummary& longer = swap ? second : first;
  const TokenSummary& shorter = swap ? first : second;
  const std::uint64_t n = longer.length;
  const std::uint64_t m = shorter.length;

  std::uint64_t lead = 0;  // first pass that can be non-zero if Q fits
  if (m > kEdgeDigits) {
    lead = m - kEdgeDigits;
    if (shorter.first_nonzero < lead || longer.first_nonzero_from_10 < m) {
      return INT_MAX;
    }
  }

  std::uint64_t value = 0;  // saturates at kMax + 1
  for (std::uint64_t k = lead; k < m; ++k) {
    const auto from_end = static_cast<std::size_t>(m - 1 - k);  // < 10: S's tail, L's head
    const unsigned sum =
        unsigned{shorter.tail[kEdgeDigits - 1 - from_end]} + unsigned{longer.head[from_end]};
    value = append_decimal(value, sum);
  }
  if (value == 0) {
    return 0;
  }
  for (std::uint64_t zeros = n - m; zeros > 0 && value <= kMax; --zeros) {
    value *= 10;
  }
  return value > kMax ? INT_MAX : static_cast<int>(value);
}

}  // namespace digitsum
