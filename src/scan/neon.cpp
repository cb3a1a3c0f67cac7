// The NEON back-end of ARM: sixteen bytes a vector. Every 64-bit ARM
// processor has NEON, so there the back-end needs neither a check nor a
// target region; on 32-bit ARM it has both, like the x86 back-ends.

#include "scan/backends.hpp"

#ifdef DIGITSUM_NEON_BYTE_SCANNER

#include "scan/simd_prelude.hpp"

#include <arm_neon.h>

#ifdef DIGITSUM_NEON_AT_RUN_TIME
#include "scan/arm_features.hpp"
// GCC names the unit that has NEON, clang the feature.
#ifdef __clang__
DIGITSUM_TARGET_REGION_BEGIN("neon")
#else
DIGITSUM_TARGET_REGION_BEGIN("fpu=neon")
#endif
#endif

#include "scan/simd.hpp"

namespace digitsum {
namespace {

struct Neon {
  using Vector = uint8x16_t;
  using Lanes = std::uint64_t;
  static constexpr std::size_t kWidth = sizeof(Vector);
  // NEON has no byte movemask. Shifting each pair of byte marks, as one
  // 16-bit lane, right by four and narrowing it to eight bits keeps half of
  // each mark: byte i of the vector becomes bits 4i to 4i + 3 of one 64-bit
  // word (on a little-endian machine, hence the guard in backend_guards.hpp).
  // Every instruction here is in 32-bit NEON too.
  static constexpr std::size_t kLaneBits = 4;

  static Vector load(const char* p) noexcept {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
  }
  static Vector broadcast(unsigned char c) noexcept { return vdupq_n_u8(c); }
  static Lanes lanes(Vector marks) noexcept {
    const uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(marks), 4);
    return vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
  }
  static Vector equal(Vector a, Vector b) noexcept { return vceqq_u8(a, b); }
  static Vector both(Vector a, Vector b) noexcept { return vandq_u8(a, b); }
  static Vector either(Vector a, Vector b) noexcept { return vorrq_u8(a, b); }
  static Vector min(Vector a, Vector b) noexcept { return vminq_u8(a, b); }
  static Vector add(Vector a, Vector b) noexcept { return vaddq_u8(a, b); }
  static Vector less(Vector a, Vector b) noexcept {
    return vcltq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
  }
  // White space takes the shared range test, not a table look-up as AVX2
  // does: a sixteen-byte TBL costs three micro-ops on Cortex-A57 and A72,
  // more than the look-up saves.
};
static_assert(simd::Isa<Neon>);

}  // namespace
}  // namespace digitsum

#ifdef DIGITSUM_NEON_AT_RUN_TIME
DIGITSUM_TARGET_REGION_END
#endif

namespace digitsum {
namespace {

#ifdef DIGITSUM_NEON_AT_RUN_TIME
// Outside the region: it runs before anyone knows whether NEON may.
bool supported() noexcept { return arm::has_neon(); }
#else
bool supported() noexcept { return true; }
#endif

}  // namespace

constinit const ByteScanner kNeonByteScanner = simd::scanner<Neon>("neon", supported);

}  // namespace digitsum

#endif  // DIGITSUM_NEON_BYTE_SCANNER
