#ifndef DIGITSUM_CORE_TOKEN_SUMMARY_HPP
#define DIGITSUM_CORE_TOKEN_SUMMARY_HPP

#include "core/printed_value.hpp"
#include "scan/byte_scanner.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace digitsum {

// A position that does not exist: "no such digit".
inline constexpr std::uint64_t kNoPosition = std::numeric_limits<std::uint64_t>::max();

// What the printed value can depend on in one token, however long the token
// is (digit_sum.cpp shows why this is enough). Counts are 64-bit in every
// build, so tokens longer than 4 GiB are measured exactly.
struct TokenSummary {
  // The window kept at each end: as many digits as the largest value has.
  static constexpr std::size_t kWindow = kValueDigits;

  std::uint64_t length = 0;
  // Digit values of the head, positions 0 .. min(length, kWindow) - 1.
  std::array<std::uint8_t, kWindow> head{};
  // Digit values of the last min(length, kWindow) positions, right-aligned:
  // tail[kWindow - 1] is the last byte's, tail[kWindow - 1 - j] the one j
  // before it.
  std::array<std::uint8_t, kWindow> tail{};
  // Position of the first non-zero digit.
  std::uint64_t first_nonzero = kNoPosition;
  // Position of the first non-zero digit past the head, at kWindow or beyond.
  std::uint64_t first_nonzero_past_head = kNoPosition;

  friend bool operator==(const TokenSummary&, const TokenSummary&) = default;
};

// Extends `summary` by the leading bytes of `bytes` up to its first
// white-space byte, and returns how many bytes it took: bytes.size() when
// there is no white space, so the token may go on in the next block. A token
// may arrive in any number of pieces; the result is the same as for the
// whole at once, and the same with every scanner.
std::size_t append(TokenSummary& summary, std::string_view bytes,
                   const ByteScanner& scanner) noexcept;

// The summary of the token whose bytes are front's followed by back's, as
// append would give it for the joined bytes: a token cut into pieces
// anywhere, each summarised on its own, joins back exactly. The join is
// associative and the empty summary is its identity (token_summary.cpp
// shows why).
[[nodiscard]] TokenSummary concat(const TokenSummary& front, const TokenSummary& back) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CORE_TOKEN_SUMMARY_HPP
