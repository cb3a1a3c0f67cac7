// The portable back-end: machine words treated as rows of bytes.

#include "scan/backends.hpp"
#include "scan/kinds.hpp"
#include "text/byte_class.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace digitsum {
namespace {

// Each mask sets the high bit of exactly the bytes that match: every byte is
// first cut to its low seven bits, so no carry or borrow crosses into the
// next byte, and the original high bit must be clear.
using Word = std::uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFFU;
constexpr Word kHigh = kOnes * 0x80U;
constexpr Word kLow7 = kOnes * 0x7FU;

constexpr Word broadcast(unsigned char c) noexcept { return kOnes * c; }

// Bytes b with lo <= b <= hi, for 1 <= lo <= hi < 0x80.
constexpr Word in_range(Word w, unsigned char lo, unsigned char hi) noexcept {
  const Word t = w & kLow7;
  const Word at_most_hi = broadcast(static_cast<unsigned char>(0x80U + hi)) - t;
  const Word at_least_lo = t + broadcast(static_cast<unsigned char>(0x80U - lo));
  return at_most_hi & at_least_lo & ~w & kHigh;
}

constexpr Word zero_bytes(Word w) noexcept { return ~(((w & kLow7) + kLow7) | w) & kHigh; }
constexpr Word equal_bytes(Word w, unsigned char c) noexcept {
  return zero_bytes(w ^ broadcast(c));
}

// Whether any byte is below `bound` (at most 0x80). Exact as a yes or no,
// though the marks above the first such byte may be wrong.
constexpr bool any_below(Word w, unsigned char bound) noexcept {
  return ((w - broadcast(bound)) & ~w & kHigh) != 0;
}

constexpr Word space(Word w) noexcept { return in_range(w, '\t', '\r') | equal_bytes(w, ' '); }
constexpr Word digit(Word w) noexcept { return in_range(w, '0', '9'); }

static_assert(space(broadcast(' ')) == kHigh && space(broadcast('\t')) == kHigh);
static_assert(space(broadcast('\r')) == kHigh && space(broadcast('\b')) == 0);
static_assert(space(broadcast(0x0E)) == 0 && space(broadcast(0xA0)) == 0);
static_assert(space(broadcast(0x89)) == 0 && space(broadcast(0x8D)) == 0);
static_assert(digit(broadcast('0')) == kHigh && digit(broadcast('9')) == kHigh);
static_assert(digit(broadcast('/')) == 0 && digit(broadcast(':')) == 0);
static_assert(digit(broadcast(0xB0)) == 0 && in_range(broadcast('0'), '1', '9') == 0);
static_assert(any_below(broadcast(0x20), 0x21) && !any_below(broadcast(0x21), 0x21));
static_assert(!any_below(broadcast(0xA0), 0x21));

// A kind of byte: `may_match` is a cheap test of one word that never misses
// a match but may raise a false alarm; `matches`, from kinds.hpp, is
// the exact test of a byte.
struct Space : byte_kind::Space {
  static constexpr bool may_match(Word w) noexcept { return any_below(w, ' ' + 1); }
};

struct NotSpace : byte_kind::NotSpace {
  static constexpr bool may_match(Word w) noexcept { return space(w) != kHigh; }
};

struct SpaceOrNonzeroDigit : byte_kind::SpaceOrNonzeroDigit {
  static constexpr bool may_match(Word w) noexcept { return w != broadcast('0'); }
};

struct NotDigit : byte_kind::NotDigit {
  static constexpr bool may_match(Word w) noexcept { return digit(w) != kHigh; }
};

struct CtrlZ : byte_kind::CtrlZ {
  static constexpr bool may_match(Word w) noexcept { return equal_bytes(w, kCtrlZ) != 0; }
};

// A word from any address, and one from a word-aligned address. Where
// unaligned loads are slow or missing (ARMv5, MIPS, RISC-V), the compiler
// reads an unaligned word byte by byte or through a call; an aligned one
// takes a single load.
Word load_unaligned(const char* p) noexcept {
  Word w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}
Word load(const char* p) noexcept { return load_unaligned(std::assume_aligned<alignof(Word)>(p)); }

// Four words a step, from the first word-aligned address on. The bytes
// before it are tested as one unaligned word first, and a word or a step
// that raises an alarm is searched byte by byte.
template <class Kind>
const char* find_first(const char* first, const char* last) noexcept {
  constexpr std::size_t kStep = 4 * sizeof(Word);
  if (const std::size_t past = reinterpret_cast<std::uintptr_t>(first) % alignof(Word);
      past != 0 && static_cast<std::size_t>(last - first) >= kStep) {
    const char* aligned = first + (alignof(Word) - past);
    if (Kind::may_match(load_unaligned(first))) {
      const char* hit = byte_kind::find_bytewise<Kind>(first, aligned);
      if (hit != aligned) {
        return hit;
      }
    }
    first = aligned;
  }
  while (static_cast<std::size_t>(last - first) >= kStep) {
    if (Kind::may_match(load(first)) || Kind::may_match(load(first + sizeof(Word))) ||
        Kind::may_match(load(first + 2 * sizeof(Word))) ||
        Kind::may_match(load(first + 3 * sizeof(Word)))) {
      const char* hit = byte_kind::find_bytewise<Kind>(first, first + kStep);
      if (hit != first + kStep) {
        return hit;
      }
    }
    first += kStep;
  }
  return byte_kind::find_bytewise<Kind>(first, last);
}

bool always() noexcept { return true; }

}  // namespace

constinit const ByteScanner kWordByteScanner = {"word",
                                                always,
                                                find_first<Space>,
                                                find_first<NotSpace>,
                                                find_first<SpaceOrNonzeroDigit>,
                                                find_first<NotDigit>,
                                                find_first<CtrlZ>};

}  // namespace digitsum
