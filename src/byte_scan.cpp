#include "byte_scan.hpp"

#include "byte_class.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace digitsum {
namespace {

constexpr bool is_nonzero_digit(unsigned char c) noexcept { return c >= '1' && c <= '9'; }

constexpr bool is_space_or_nonzero_digit(unsigned char c) noexcept {
  return is_space(c) || is_nonzero_digit(c);
}

#if defined(__SSE2__)

// Sixteen bytes per vector, four vectors per step.
class Vector {
 public:
  using Chunk = __m128i;
  static constexpr std::size_t kStep = 4 * sizeof(Chunk);

  static __m128i load(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }

  // Lanes whose byte b satisfies lo <= b <= lo + span, unsigned.
  static __m128i in_range(__m128i v, char lo, char span) noexcept {
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
  }

  static __m128i space(__m128i v) noexcept {
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), in_range(v, '\t', '\r' - '\t'));
  }

  static __m128i nonzero_digit(__m128i v) noexcept { return in_range(v, '1', '9' - '1'); }
  static __m128i either(__m128i v) noexcept { return _mm_or_si128(space(v), nonzero_digit(v)); }

  // Whether any byte of the 64 at p is marked by Kind::mask.
  template <class Kind>
  static bool any(const char* p) noexcept {
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(Kind::mask(load(p)), Kind::mask(load(p + 16))),
                     _mm_or_si128(Kind::mask(load(p + 32)), Kind::mask(load(p + 48))));
    return _mm_movemask_epi8(hits) != 0;
  }
};

using Backend = Vector;

#else

// Eight bytes per 64-bit word, four words per step. Each mask sets the high
// bit of exactly the bytes that match: every byte is first cut to its low
// seven bits, so no carry or borrow crosses into the next byte, and the
// original high bit must be clear.
class Word {
 public:
  using Bits = std::uint64_t;
  using Chunk = Bits;
  static constexpr std::size_t kStep = 4 * sizeof(Chunk);

  static Bits load(const char* p) noexcept {
    Bits w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
  }

  static constexpr Bits kOnes = 0x0101010101010101U;
  static constexpr Bits kHigh = 0x8080808080808080U;
  static constexpr Bits kLow7 = 0x7F7F7F7F7F7F7F7FU;

  static constexpr Bits broadcast(unsigned char c) noexcept { return kOnes * c; }

  // Bytes b with lo <= b <= hi, for 1 <= lo <= hi < 0x80.
  static constexpr Bits in_range(Bits w, unsigned char lo, unsigned char hi) noexcept {
    const Bits t = w & kLow7;
    const Bits at_most_hi = broadcast(static_cast<unsigned char>(0x80U + hi)) - t;
    const Bits at_least_lo = t + broadcast(static_cast<unsigned char>(0x80U - lo));
    return at_most_hi & at_least_lo & ~w & kHigh;
  }

  static constexpr Bits zero_bytes(Bits w) noexcept { return ~(((w & kLow7) + kLow7) | w) & kHigh; }

  static constexpr Bits space(Bits w) noexcept {
    return in_range(w, '\t', '\r') | zero_bytes(w ^ broadcast(' '));
  }

  static constexpr Bits nonzero_digit(Bits w) noexcept { return in_range(w, '1', '9'); }
  static constexpr Bits either(Bits w) noexcept { return space(w) | nonzero_digit(w); }

  // Whether any byte of the 32 at p is marked by Kind::mask.
  template <class Kind>
  static bool any(const char* p) noexcept {
    return (Kind::mask(load(p)) | Kind::mask(load(p + 8)) | Kind::mask(load(p + 16)) |
            Kind::mask(load(p + 24))) != 0;
  }
};

static_assert(Word::space(Word::broadcast(' ')) == Word::kHigh);
static_assert(Word::space(Word::broadcast('\t')) == Word::kHigh);
static_assert(Word::space(Word::broadcast('\r')) == Word::kHigh);
static_assert(Word::space(Word::broadcast('\b')) == 0 && Word::space(Word::broadcast(0x0E)) == 0);
static_assert(Word::space(Word::broadcast(0xA0)) == 0 && Word::space(Word::broadcast(0x89)) == 0);
static_assert(Word::nonzero_digit(Word::broadcast('1')) == Word::kHigh);
static_assert(Word::nonzero_digit(Word::broadcast('9')) == Word::kHigh);
static_assert(Word::nonzero_digit(Word::broadcast('0')) == 0);
static_assert(Word::nonzero_digit(Word::broadcast(':')) == 0);
static_assert(Word::nonzero_digit(Word::broadcast(0xB1)) == 0);

using Backend = Word;

#endif

// The two kinds of byte searched for: a mask over the backend's chunk, and
// the same test on one byte for the exact position.
struct Space {
  static Backend::Chunk mask(Backend::Chunk chunk) noexcept { return Backend::space(chunk); }
  static bool match(unsigned char c) noexcept { return is_space(c); }
};

struct SpaceOrNonzeroDigit {
  static Backend::Chunk mask(Backend::Chunk chunk) noexcept { return Backend::either(chunk); }
  static bool match(unsigned char c) noexcept { return is_space_or_nonzero_digit(c); }
};

// Skips whole steps while none of their bytes match, then finds the exact
// byte with the per-byte test.
template <class Kind>
const char* find_first(const char* first, const char* last) noexcept {
  while (static_cast<std::size_t>(last - first) >= Backend::kStep && !Backend::any<Kind>(first)) {
    first += Backend::kStep;
  }
  while (first != last && !Kind::match(static_cast<unsigned char>(*first))) {
    ++first;
  }
  return first;
}

}  // namespace

const char* find_space(const char* first, const char* last) noexcept {
  return find_first<Space>(first, last);
}

const char* find_space_or_nonzero_digit(const char* first, const char* last) noexcept {
  return find_first<SpaceOrNonzeroDigit>(first, last);
}

}  // namespace digitsum
