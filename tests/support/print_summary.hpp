#ifndef DIGITSUM_TESTS_PRINT_SUMMARY_HPP
#define DIGITSUM_TESTS_PRINT_SUMMARY_HPP

#include "core/token_summary.hpp"

#include <ostream>

namespace digitsum {

// How GoogleTest shows a summary in a failure message.
inline void PrintTo(const TokenSummary& s, std::ostream* os) {
  const auto position = [os](std::uint64_t at) {
    if (at == kNoPosition) {
      *os << "none";
    } else {
      *os << at;
    }
  };
  *os << "{length " << s.length << ", head ";
  for (const auto d : s.head) {
    *os << static_cast<char>('0' + d);
  }
  *os << ", tail ";
  for (const auto d : s.tail) {
    *os << static_cast<char>('0' + d);
  }
  *os << ", first non-zero ";
  position(s.first_nonzero);
  *os << ", past the head ";
  position(s.first_nonzero_past_head);
  *os << '}';
}

}  // namespace digitsum

#endif  // DIGITSUM_TESTS_PRINT_SUMMARY_HPP
