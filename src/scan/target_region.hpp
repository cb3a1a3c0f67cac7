#ifndef DIGITSUM_SCAN_TARGET_REGION_HPP
#define DIGITSUM_SCAN_TARGET_REGION_HPP

// Compiles every function defined between DIGITSUM_TARGET_REGION_BEGIN(isa)
// and DIGITSUM_TARGET_REGION_END for the instruction set `isa` (a string
// such as "avx2"), whatever the build's baseline. Only code that runs after
// a check of the processor may live there, and no header other than
// scan/simd.hpp (the back-ends' own searches, templates that only a
// back-end instantiates, over its own types) may be first included there:
// an inline function another header defined would be built for `isa` and
// might be the copy the whole program uses. scan/simd_prelude.hpp holds
// what scan/simd.hpp needs, for a back-end to include before the region,
// with its intrinsics.

#define DIGITSUM_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define DIGITSUM_TARGET_REGION_BEGIN(isa) \
  DIGITSUM_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define DIGITSUM_TARGET_REGION_END DIGITSUM_PRAGMA(clang attribute pop)
#else
#define DIGITSUM_TARGET_REGION_BEGIN(isa) \
  DIGITSUM_PRAGMA(GCC push_options) DIGITSUM_PRAGMA(GCC target(isa))
#define DIGITSUM_TARGET_REGION_END DIGITSUM_PRAGMA(GCC pop_options)
#endif

#endif  // DIGITSUM_SCAN_TARGET_REGION_HPP
