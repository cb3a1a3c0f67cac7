#ifndef DIGITSUM_SCAN_SIMD_PRELUDE_HPP
#define DIGITSUM_SCAN_SIMD_PRELUDE_HPP

// Everything scan/simd.hpp uses, for a vector back-end to include before
// its target region opens (target_region.hpp): inside the region every
// inline function a header defines would be built for the region's
// instruction set. The back-end then includes its intrinsics, opens the
// region and includes scan/simd.hpp inside it.

#include "scan/byte_scanner.hpp"
#include "scan/kinds.hpp"
#include "scan/target_region.hpp"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#endif  // DIGITSUM_SCAN_SIMD_PRELUDE_HPP
