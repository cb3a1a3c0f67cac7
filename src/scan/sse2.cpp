// The SSE2 back-end: sixteen bytes a vector.

#include "scan/backends.hpp"

#ifdef DIGITSUM_X86_BYTE_SCANNERS

#include "scan/simd_prelude.hpp"
#include "scan/x86_features.hpp"

#include <emmintrin.h>

DIGITSUM_TARGET_REGION_BEGIN("sse2")

#include "scan/simd.hpp"

namespace digitsum {
namespace {

struct Sse2 {
  using Vector = __m128i;
  using Lanes = std::uint32_t;
  static constexpr std::size_t kWidth = sizeof(Vector);
  static constexpr std::size_t kLaneBits = 1;

  static Vector load(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const Vector*>(p));
  }
  static Vector broadcast(unsigned char c) noexcept { return _mm_set1_epi8(static_cast<char>(c)); }
  static Lanes lanes(Vector marks) noexcept { return static_cast<Lanes>(_mm_movemask_epi8(marks)); }
  static Vector equal(Vector a, Vector b) noexcept { return _mm_cmpeq_epi8(a, b); }
  static Vector both(Vector a, Vector b) noexcept { return _mm_and_si128(a, b); }
  static Vector either(Vector a, Vector b) noexcept { return _mm_or_si128(a, b); }
  static Vector min(Vector a, Vector b) noexcept { return _mm_min_epu8(a, b); }
  static Vector add(Vector a, Vector b) noexcept { return _mm_add_epi8(a, b); }
  static Vector less(Vector a, Vector b) noexcept { return _mm_cmplt_epi8(a, b); }
};
static_assert(simd::Isa<Sse2>);

}  // namespace
}  // namespace digitsum

DIGITSUM_TARGET_REGION_END

namespace digitsum {
namespace {

// Outside the region: it runs before anyone knows whether sse2 may.
bool supported() noexcept { return x86::has_sse2(); }

}  // namespace

constinit const ByteScanner kSse2ByteScanner = simd::scanner<Sse2>("sse2", supported);

}  // namespace digitsum

#endif  // DIGITSUM_X86_BYTE_SCANNERS
