#ifndef DIGITSUM_SCAN_BACKENDS_HPP
#define DIGITSUM_SCAN_BACKENDS_HPP

#include "scan/backend_guards.hpp"
#include "scan/byte_scanner.hpp"

#include <array>

// The back-ends, one per file: their tables and the list of them. A new
// one takes its file, its table in the list below, its source in
// src/CMakeLists.txt, its name where tests/byte_scan_test.cpp expects its
// processor family's, and a check in x86_features.hpp or arm_features.hpp
// if its instruction set needs one; a new processor family also takes a
// guard in backend_guards.hpp and a lint preset (tools/lint.sh).

namespace digitsum {

// Constant tables of function addresses, so they are ready before any code
// runs and never change; each back-end's file defines its own.
extern const ByteScanner kWordByteScanner;
#ifdef DIGITSUM_X86_BYTE_SCANNERS
extern const ByteScanner kSse2ByteScanner;
extern const ByteScanner kAvx2ByteScanner;
#endif
#ifdef DIGITSUM_NEON_BYTE_SCANNER
extern const ByteScanner kNeonByteScanner;
#endif

// Every back-end this build has, the portable one first and the fastest
// last (see registry.hpp).
inline constexpr auto kByteScanners = std::to_array<const ByteScanner*>({
    &kWordByteScanner,
#ifdef DIGITSUM_X86_BYTE_SCANNERS
    &kSse2ByteScanner,
    &kAvx2ByteScanner,
#endif
#ifdef DIGITSUM_NEON_BYTE_SCANNER
    &kNeonByteScanner,
#endif
});

}  // namespace digitsum

#endif  // DIGITSUM_SCAN_BACKENDS_HPP
