#ifndef DIGITSUM_SCAN_REGISTRY_HPP
#define DIGITSUM_SCAN_REGISTRY_HPP

#include "scan/byte_scanner.hpp"

#include <span>

namespace digitsum {

// Every back-end this build has, whether or not this processor can run it:
// the portable one first, the fastest last.
[[nodiscard]] std::span<const ByteScanner* const> byte_scanners() noexcept;

// The fastest back-end this processor can run.
[[nodiscard]] const ByteScanner& best_byte_scanner() noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_SCAN_REGISTRY_HPP
