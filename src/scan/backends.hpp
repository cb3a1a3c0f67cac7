#ifndef DIGITSUM_SCAN_BACKENDS_HPP
#define DIGITSUM_SCAN_BACKENDS_HPP

#include "scan/byte_scanner.hpp"

// The back-ends, one per file. The x86 ones are compiled for their
// instruction set function by function, whatever the build's baseline, so a
// 32-bit build has them too and still runs on a processor without them.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define DIGITSUM_X86_BYTE_SCANNERS 1
#endif
// NEON is in every 64-bit ARM processor, so its back-end is always there.
// Its masks read a narrowed vector as a little-endian word: a big-endian
// ARM build keeps to the portable back-end.
#if defined(__GNUC__) && defined(__aarch64__) && defined(__ARM_NEON) && defined(__AARCH64EL__)
#define DIGITSUM_NEON_BYTE_SCANNER 1
#endif

namespace digitsum {

// Constant tables of function addresses, so they are ready before any code
// runs and never change.
extern const ByteScanner kWordByteScanner;
#ifdef DIGITSUM_X86_BYTE_SCANNERS
extern const ByteScanner kSse2ByteScanner;
extern const ByteScanner kAvx2ByteScanner;
#endif
#ifdef DIGITSUM_NEON_BYTE_SCANNER
extern const ByteScanner kNeonByteScanner;
#endif

}  // namespace digitsum

#endif  // DIGITSUM_SCAN_BACKENDS_HPP
