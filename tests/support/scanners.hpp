#ifndef DIGITSUM_TESTS_SCANNERS_HPP
#define DIGITSUM_TESTS_SCANNERS_HPP

#include "scan/registry.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace digitsum::testing_support {

// The portable back-end, machine words in plain C++, which runs everywhere:
// the first of the list.
inline const ByteScanner& portable_scanner() noexcept { return *byte_scanners().front(); }

// The byte-scanner back-ends this processor can run, so a test can repeat
// itself with each.
inline std::vector<const ByteScanner*> runnable_scanners() {
  const auto all = byte_scanners();
  std::vector<const ByteScanner*> runnable;
  std::copy_if(all.begin(), all.end(), std::back_inserter(runnable),
               [](const ByteScanner* scanner) { return scanner->supported(); });
  return runnable;
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_SCANNERS_HPP
