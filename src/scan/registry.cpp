#include "scan/registry.hpp"

#include "scan/backends.hpp"

#include <algorithm>

namespace digitsum {

std::span<const ByteScanner* const> byte_scanners() noexcept { return kByteScanners; }

const ByteScanner& best_byte_scanner() noexcept {
  const auto best = std::find_if(kByteScanners.rbegin(), kByteScanners.rend(),
                                 [](const ByteScanner* scanner) { return scanner->supported(); });
  return best == kByteScanners.rend() ? kWordByteScanner : **best;
}

}  // namespace digitsum
