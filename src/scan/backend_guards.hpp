#ifndef DIGITSUM_SCAN_BACKEND_GUARDS_HPP
#define DIGITSUM_SCAN_BACKEND_GUARDS_HPP

// Which vector back-ends a build has, from the compiler's own macros alone
// (so that the build system can ask too, see tests/CMakeLists.txt).
//
// The x86 ones are compiled for their instruction set function by
// function, whatever the build's baseline, so a 32-bit build has them too
// and still runs on a processor without them.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define DIGITSUM_X86_BYTE_SCANNERS 1
#endif
// NEON is in every 64-bit ARM processor, so its back-end is always there.
// A 32-bit ARMv7 one with hardware floating point (Debian's armhf) may lack
// it: there the back-end is compiled for NEON in a target region and runs
// where the kernel reports NEON. GCC's <arm_neon.h> opens NEON by itself;
// clang's needs it in the baseline (-mfpu=neon). The masks read a narrowed
// vector as a little-endian word: a big-endian ARM build keeps to the
// portable back-end.
#if defined(__GNUC__) && defined(__aarch64__) && defined(__ARM_NEON) && defined(__AARCH64EL__)
#define DIGITSUM_NEON_BYTE_SCANNER 1
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARMEL__) && defined(__ARM_FP) && \
    defined(__ARM_ARCH) && __ARM_ARCH >= 7 && defined(__ARM_ARCH_PROFILE) &&              \
    __ARM_ARCH_PROFILE == 'A' && (defined(__ARM_NEON) || !defined(__clang__))
#define DIGITSUM_NEON_BYTE_SCANNER 1
#define DIGITSUM_NEON_AT_RUN_TIME 1
#endif

#endif  // DIGITSUM_SCAN_BACKEND_GUARDS_HPP
