#include "byte_scan.hpp"
#include "byte_class.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using Finder = const char* (*)(const char*, const char*) noexcept;

struct Scanner {
  const char* name;
  Finder find;
  bool (*matches)(unsigned char);
};

bool is_space_byte(unsigned char c) { return digitsum::is_space(c); }
bool is_space_or_nonzero_digit_byte(unsigned char c) {
  return digitsum::is_space(c) || (c >= '1' && c <= '9');
}

class ByteScan : public testing::TestWithParam<Scanner> {};

// Every byte value at every offset of a buffer longer than several word
// steps, so each lane of the word-at-a-time test and the byte-wise tail are
// all exercised.
TEST_P(ByteScan, FindsEveryByteValueAtEveryOffset) {
  const Scanner& scanner = GetParam();
  constexpr std::size_t kSize = 150;  // two 64-byte steps and a tail
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    for (std::size_t at = 0; at < kSize; ++at) {
      // Fill with neighbours of the matching range that must not match.
      std::string buffer(kSize, scanner.matches('0') ? 'x' : '0');
      buffer[at] = static_cast<char>(c);
      const char* first = buffer.data();
      const char* found = scanner.find(first, first + buffer.size());
      const std::size_t expected = scanner.matches(c) ? at : kSize;
      ASSERT_EQ(static_cast<std::size_t>(found - first), expected)
          << scanner.name << ": byte " << byte << " at " << at;
    }
  }
}

TEST_P(ByteScan, AgreesWithByteWiseSearchOnRandomBuffers) {
  const Scanner& scanner = GetParam();
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 300);
  for (int round = 0; round < 5000; ++round) {
    std::vector<char> buffer(length(rng));
    // Mostly non-matching bytes so the match often lies deep inside.
    for (char& c : buffer) {
      const int b = byte(rng);
      c = static_cast<char>(b % 16 == 0 ? b : (scanner.matches('0') ? 'x' : '0'));
    }
    const char* first = buffer.data();
    const char* last = first + buffer.size();
    // Every start offset, so unaligned starts are covered too.
    for (std::size_t skip = 0; skip <= std::min<std::size_t>(buffer.size(), 9); ++skip) {
      const char* from = first + skip;
      const char* want = from;
      while (want != last && !scanner.matches(static_cast<unsigned char>(*want))) {
        ++want;
      }
      ASSERT_EQ(scanner.find(from, last), want) << scanner.name << " round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scanners, ByteScan,
                         testing::Values(Scanner{"find_space", digitsum::find_space, is_space_byte},
                                         Scanner{"find_space_or_nonzero_digit",
                                                 digitsum::find_space_or_nonzero_digit,
                                                 is_space_or_nonzero_digit_byte}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ByteClass, SpaceIsExactlyTheSixCLocaleBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool expected =
        byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
    EXPECT_EQ(digitsum::is_space(static_cast<unsigned char>(byte)), expected) << byte;
  }
}

}  // namespace
