#ifndef DIGITSUM_TESTS_IN_ORDER_READER_HPP
#define DIGITSUM_TESTS_IN_ORDER_READER_HPP

// What a reader in order finds in a file read at offsets: the reference
// for the parallel reader, in tests and fuzzers.

#include "core/token_summary.hpp"
#include "read/positioned_source.hpp"
#include "read/read_prefix.hpp"
#include "scan/byte_scanner.hpp"
#include "support/print_summary.hpp"
#include "support/synthetic_file.hpp"
#include "support/token_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace digitsum::testing_support {

struct InOrderResult {
  TokenSummary first;
  TokenSummary second;
  bool ended = false;      // the second token ended at white space
  std::uint64_t stop = 0;  // where the reader stands after them
  int error = 0;
  // Where it read up to, and how many of those bytes it has not used.
  std::uint64_t read_to = 0;
  std::size_t held = 0;
};

// The first two tokens of `file` from offset `from`, read as a stream in
// blocks of `block_size` bytes.
template <PositionedSource File>
InOrderResult read_in_order(const File& file, std::uint64_t from, std::size_t block_size,
                            const ByteScanner& scanner) {
  InOrder source(file, from);
  std::vector<char> buffer(block_size);
  TokenReader reader(source, buffer, scanner);
  InOrderResult result;
  result.first = reader.next_token();
  result.second = reader.next_token();
  // A reader that stopped at white space holds it.
  result.ended = reader.held() != 0;
  result.stop = source.at() - reader.held();
  result.error = source.error();
  result.read_to = source.at();
  result.held = reader.held();
  return result;
}

// Whether `got` is what the reader in order found: the same error, and
// without one the same tokens and the same place after them.
inline bool same_as(const InputTokens& got, const InOrderResult& expected) {
  if (got.error != expected.error) {
    return false;
  }
  return expected.error != 0 ||
         (got.tokens.first == expected.first && got.tokens.second == expected.second &&
          got.tokens.ended == expected.ended && got.stop == expected.stop);
}

// How GoogleTest shows either in a failure message: what same_as compares.
inline void PrintTo(const InOrderResult& r, std::ostream* os) {
  *os << "{error " << r.error << ", first ";
  PrintTo(r.first, os);
  *os << ", second ";
  PrintTo(r.second, os);
  *os << ", ended " << r.ended << ", stop " << r.stop << '}';
}

}  // namespace digitsum::testing_support

namespace digitsum {

inline void PrintTo(const InputTokens& r, std::ostream* os) {
  *os << "{error " << r.error << ", first ";
  PrintTo(r.tokens.first, os);
  *os << ", second ";
  PrintTo(r.tokens.second, os);
  *os << ", ended " << r.tokens.ended << ", stop " << r.stop << '}';
}

}  // namespace digitsum

#endif  // DIGITSUM_TESTS_IN_ORDER_READER_HPP
