#include "scan/registry.hpp"

#include "scan/backends.hpp"

#include <algorithm>
#include <array>

namespace digitsum {
namespace {

constexpr auto kByteScanners = std::to_array<const ByteScanner*>({
    &kWordByteScanner,
#ifdef DIGITSUM_X86_BYTE_SCANNERS
    &kSse2ByteScanner,
    &kAvx2ByteScanner,
#endif
#ifdef DIGITSUM_NEON_BYTE_SCANNER
    &kNeonByteScanner,
#endif
});

}  // namespace

std::span<const ByteScanner* const> byte_scanners() noexcept { return kByteScanners; }

const ByteScanner& portable_byte_scanner() noexcept { return kWordByteScanner; }

const ByteScanner& best_byte_scanner() noexcept {
  const auto best = std::find_if(kByteScanners.rbegin(), kByteScanners.rend(),
                                 [](const ByteScanner* scanner) { return scanner->supported(); });
  return best == kByteScanners.rend() ? kWordByteScanner : **best;
}

}  // namespace digitsum
