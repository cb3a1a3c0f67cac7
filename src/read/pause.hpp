#ifndef DIGITSUM_READ_PAUSE_HPP
#define DIGITSUM_READ_PAUSE_HPP

#include "core/byte_source.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <span>

namespace digitsum {

// The pause read: takes what an integer extraction would, white space, one
// optional sign, then digits up to the first byte that is not one, from
// `held` (bytes already read) and then from `source`, read into `block`.
// The value is of no use; the read only waits for it. Returns the bytes
// read and not taken, from `held` or `block`.
template <ByteSource Source>
std::span<const char> skip_integer(std::span<const char> held, Source& source,
                                   std::span<char> block, const ByteScanner& scanner) {
  const char* next = held.data();
  const char* end = next + held.size();
  bool at_end = false;
  // Skips the bytes `find` passes over, reading on as needed, up to the
  // first it stops at; false when the input ends first.
  const auto skip_until = [&](ByteFinder find) {
    for (;;) {
      next = find(next, end);
      if (next != end || at_end) {
        return next != end;
      }
      const std::size_t got = source.read_some(block);
      next = block.data();
      end = next + got;
      at_end = got == 0;
    }
  };
  if (skip_until(scanner.find_not_space)) {
    if (*next == '+' || *next == '-') {
      ++next;
    }
    static_cast<void>(skip_until(scanner.find_not_digit));
  }
  return {next, end};
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_PAUSE_HPP
