#include "scan/registry.hpp"

#include "scan/backends.hpp"

#include <algorithm>
#include <array>

namespace digitsum {
namespace {

#ifdef DIGITSUM_X86_BYTE_SCANNERS
constexpr std::array<const ByteScanner*, 3> kByteScanners = {&kWordByteScanner, &kSse2ByteScanner,
                                                             &kAvx2ByteScanner};
#else
constexpr std::array<const ByteScanner*, 1> kByteScanners = {&kWordByteScanner};
#endif

}  // namespace

std::span<const ByteScanner* const> byte_scanners() noexcept { return kByteScanners; }

const ByteScanner& portable_byte_scanner() noexcept { return kWordByteScanner; }

const ByteScanner& best_byte_scanner() noexcept {
  const auto best = std::find_if(kByteScanners.rbegin(), kByteScanners.rend(),
                                 [](const ByteScanner* scanner) { return scanner->supported(); });
  return best == kByteScanners.rend() ? kWordByteScanner : **best;
}

}  // namespace digitsum
