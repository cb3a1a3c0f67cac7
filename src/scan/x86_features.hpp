#ifndef DIGITSUM_SCAN_X86_FEATURES_HPP
#define DIGITSUM_SCAN_X86_FEATURES_HPP

// Whether this x86 processor, and the system, let the program use an
// instruction set. glibc (2.33 and newer) has detected the processor before
// main and answers from its cache: each CPUID instruction costs microseconds
// in a virtual machine, where it traps to the hypervisor. Elsewhere the
// answer takes a few CPUID instructions, only when it is asked: libgcc's
// __builtin_cpu_supports would run a dozen in a constructor at every start.

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#define DIGITSUM_GLIBC_CPU_FEATURES 1
#ifdef __clang__
// The header's inline functions return C's _Bool, which GCC's C++ accepts
// and clang's does not.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#else
#include <cpuid.h>
#endif

namespace digitsum::x86 {

#ifdef DIGITSUM_GLIBC_CPU_FEATURES

[[nodiscard]] inline bool has_sse2() noexcept { return CPU_FEATURE_ACTIVE(SSE2); }
[[nodiscard]] inline bool has_avx2() noexcept { return CPU_FEATURE_ACTIVE(AVX2); }

#else

// Registers EAX, EBX, ECX, EDX of CPUID `leaf`, sub-leaf 0; all 0 when the
// processor has no such leaf (or no CPUID at all).
struct CpuidRegisters {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
};

[[nodiscard]] inline CpuidRegisters cpuid(unsigned leaf) noexcept {
  CpuidRegisters r;
  if (__get_cpuid_count(leaf, 0, &r.eax, &r.ebx, &r.ecx, &r.edx) == 0) {
    return {};
  }
  return r;
}

[[nodiscard]] inline bool has_sse2() noexcept { return (cpuid(1).edx & bit_SSE2) != 0; }

// AVX2 needs the instructions (leaf 7) and AVX (leaf 1), and the system
// must save the vector registers on a switch: OSXSAVE, then XCR0 with the
// SSE and AVX state bits.
[[nodiscard]] inline bool has_avx2() noexcept {
  const CpuidRegisters basic = cpuid(1);
  if ((basic.ecx & bit_OSXSAVE) == 0 || (basic.ecx & bit_AVX) == 0 ||
      (cpuid(7).ebx & bit_AVX2) == 0) {
    return false;
  }
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 0x6;
  return (low & kSseAndAvxState) == kSseAndAvxState;
}

#endif

}  // namespace digitsum::x86

#endif  // DIGITSUM_SCAN_X86_FEATURES_HPP
