// The AVX2 back-end: thirty-two bytes a vector.

#include "scan/backends.hpp"

#ifdef DIGITSUM_X86_BYTE_SCANNERS

#include "scan/simd_prelude.hpp"
#include "scan/x86_features.hpp"

#include <immintrin.h>

DIGITSUM_TARGET_REGION_BEGIN("avx2")

#include "scan/simd.hpp"

namespace digitsum {
namespace {

struct Avx2 {
  using Vector = __m256i;
  using Lanes = std::uint32_t;
  static constexpr std::size_t kWidth = sizeof(Vector);
  static constexpr std::size_t kLaneBits = 1;

  static Vector load(const char* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
  }
  static Vector broadcast(unsigned char c) noexcept {
    return _mm256_set1_epi8(static_cast<char>(c));
  }
  static Lanes lanes(Vector marks) noexcept {
    return static_cast<Lanes>(_mm256_movemask_epi8(marks));
  }
  static Vector equal(Vector a, Vector b) noexcept { return _mm256_cmpeq_epi8(a, b); }
  static Vector both(Vector a, Vector b) noexcept { return _mm256_and_si256(a, b); }
  static Vector either(Vector a, Vector b) noexcept { return _mm256_or_si256(a, b); }
  static Vector min(Vector a, Vector b) noexcept { return _mm256_min_epu8(a, b); }
  static Vector add(Vector a, Vector b) noexcept { return _mm256_add_epi8(a, b); }
  static Vector less(Vector a, Vector b) noexcept { return _mm256_cmpgt_epi8(b, a); }

  // One table look-up by the low four bits: the only white-space byte with
  // those bits, or 0 where there is none (0 itself has other low bits). A
  // byte is white space when it equals its entry; bytes from 0x80 up look
  // up 0 and never do.
  static Vector space(Vector v) noexcept {
    const Vector table =
        _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0, ' ', 0, 0,
                         0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
    return equal(_mm256_shuffle_epi8(table, v), v);
  }
};
static_assert(simd::Isa<Avx2>);

}  // namespace
}  // namespace digitsum

DIGITSUM_TARGET_REGION_END

namespace digitsum {
namespace {

// Outside the region: it runs before anyone knows whether avx2 may.
bool supported() noexcept { return x86::has_avx2(); }

}  // namespace

constinit const ByteScanner kAvx2ByteScanner = simd::scanner<Avx2>("avx2", supported);

}  // namespace digitsum

#endif  // DIGITSUM_X86_BYTE_SCANNERS
