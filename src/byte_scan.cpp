#include "byte_scan.hpp"

#include "byte_class.hpp"

#include <cstdint>
#include <cstring>

namespace digitsum {
namespace {

using Word = std::uint64_t;

constexpr Word kOnes = 0x0101010101010101U;
constexpr Word kHigh = 0x8080808080808080U;
constexpr Word kLow7 = 0x7F7F7F7F7F7F7F7FU;

constexpr Word broadcast(unsigned char c) noexcept { return kOnes * c; }

Word load(const char* p) noexcept {
  Word w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The masks below set the high bit of each byte that matches and of no
// other. Every byte is first cut to its low seven bits, so no carry or
// borrow crosses from one byte into the next; the original high bit is then
// required to be clear. That makes each test exact, not just a hint.

// Bytes t with lo <= t <= hi, for 1 <= lo <= hi < 0x80.
constexpr Word in_range(Word w, unsigned char lo, unsigned char hi) noexcept {
  const Word t = w & kLow7;
  const Word at_most_hi = broadcast(static_cast<unsigned char>(0x80U + hi)) - t;
  const Word at_least_lo = t + broadcast(static_cast<unsigned char>(0x80U - lo));
  return at_most_hi & at_least_lo & ~w & kHigh;
}

// Bytes equal to zero.
constexpr Word zero_bytes(Word w) noexcept { return ~(((w & kLow7) + kLow7) | w) & kHigh; }

constexpr Word space_bytes(Word w) noexcept {
  return in_range(w, '\t', '\r') | zero_bytes(w ^ broadcast(' '));
}

constexpr Word nonzero_digit_bytes(Word w) noexcept { return in_range(w, '1', '9'); }

constexpr bool is_nonzero_digit(unsigned char c) noexcept { return c >= '1' && c <= '9'; }

static_assert(space_bytes(broadcast(' ')) == kHigh);
static_assert(space_bytes(broadcast('\t')) == kHigh && space_bytes(broadcast('\r')) == kHigh);
static_assert(space_bytes(broadcast('\b')) == 0 && space_bytes(broadcast(0x0E)) == 0);
static_assert(space_bytes(broadcast(0xA0)) == 0 && space_bytes(broadcast(0x89)) == 0);
static_assert(nonzero_digit_bytes(broadcast('1')) == kHigh);
static_assert(nonzero_digit_bytes(broadcast('9')) == kHigh);
static_assert(nonzero_digit_bytes(broadcast('0')) == 0 && nonzero_digit_bytes(broadcast(':')) == 0);
static_assert(nonzero_digit_bytes(broadcast(0xB1)) == 0);

// Skips four words at a time while none of their bytes match, then finds the
// exact byte with the per-byte test.
template <Word (*Mask)(Word), bool (*Match)(unsigned char)>
const char* find_first(const char* first, const char* last) noexcept {
  constexpr auto kStep = 4 * sizeof(Word);
  while (static_cast<std::size_t>(last - first) >= kStep) {
    const Word hits = Mask(load(first)) | Mask(load(first + sizeof(Word))) |
                      Mask(load(first + 2 * sizeof(Word))) | Mask(load(first + 3 * sizeof(Word)));
    if (hits != 0) {
      break;
    }
    first += kStep;
  }
  while (first != last && !Match(static_cast<unsigned char>(*first))) {
    ++first;
  }
  return first;
}

}  // namespace

const char* find_space(const char* first, const char* last) noexcept {
  return find_first<space_bytes, is_space>(first, last);
}

const char* find_nonzero_digit(const char* first, const char* last) noexcept {
  return find_first<nonzero_digit_bytes, is_nonzero_digit>(first, last);
}

}  // namespace digitsum
