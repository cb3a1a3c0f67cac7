#ifndef DIGITSUM_SCAN_ARM_FEATURES_HPP
#define DIGITSUM_SCAN_ARM_FEATURES_HPP

// Whether this 32-bit ARM processor, and the system, let the program use
// NEON: the kernel says so in the auxiliary vector it hands every program,
// which the C library keeps, so asking costs no system call.

#include <asm/hwcap.h>
#include <sys/auxv.h>

namespace digitsum::arm {

[[nodiscard]] inline bool has_neon() noexcept { return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0; }

}  // namespace digitsum::arm

#endif  // DIGITSUM_SCAN_ARM_FEATURES_HPP
