#include "scan/registry.hpp"
#include "text/byte_class.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using digitsum::ByteFinder;
using digitsum::ByteScanner;

// One search of a scanner, and the byte-wise truth it must agree with.
struct Search {
  const char* name;
  ByteFinder ByteScanner::*find;
  bool (*matches)(unsigned char);
};

constexpr std::array<Search, 5> kSearches = {{
    {"find_space", &ByteScanner::find_space, [](unsigned char c) { return digitsum::is_space(c); }},
    {"find_not_space", &ByteScanner::find_not_space,
     [](unsigned char c) { return !digitsum::is_space(c); }},
    {"find_space_or_nonzero_digit", &ByteScanner::find_space_or_nonzero_digit,
     [](unsigned char c) { return digitsum::is_space(c) || (c >= '1' && c <= '9'); }},
    {"find_not_digit", &ByteScanner::find_not_digit,
     [](unsigned char c) { return c < '0' || c > '9'; }},
    {"find_ctrl_z", &ByteScanner::find_ctrl_z, [](unsigned char c) { return c == 0x1A; }},
}};

// Every byte value that the search must pass over, in order.
std::string non_matching(const Search& search) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (!search.matches(static_cast<unsigned char>(byte))) {
      bytes += static_cast<char>(byte);
    }
  }
  return bytes;
}

std::size_t byte_wise(const Search& search, const std::string& buffer, std::size_t from) {
  while (from < buffer.size() && !search.matches(static_cast<unsigned char>(buffer[from]))) {
    ++from;
  }
  return from;
}

// Each back-end this build has; one the processor cannot run is skipped.
class ByteScan : public testing::TestWithParam<const ByteScanner*> {
 protected:
  void SetUp() override {
    if (!GetParam()->supported()) {
      GTEST_SKIP() << "this processor cannot run " << GetParam()->name;
    }
  }
  [[nodiscard]] static std::size_t find(const Search& search, const std::string& buffer,
                                        std::size_t from) {
    const char* first = buffer.data();
    return static_cast<std::size_t>(
        (GetParam()->*search.find)(first + from, first + buffer.size()) - first);
  }
};

// Every byte value at every offset of a buffer of several whole steps and
// a tail, in a background of every byte the search must pass over. Those
// include the cheap tests' false alarms (control bytes below ' ' for the
// white-space search, digits for the non-zero one), so nearly every step
// raises one and the search must carry on after it.
TEST_P(ByteScan, FindsEveryByteValueAtEveryOffset) {
  constexpr std::size_t kSize = 300;  // two 128-byte steps and a tail
  for (const Search& search : kSearches) {
    const std::string background = non_matching(search);
    std::string buffer(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) {
      buffer[i] = background[i % background.size()];
    }
    ASSERT_EQ(find(search, buffer, 0), kSize) << search.name << " in its background";
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at = 0; at < kSize; ++at) {
        const char kept = buffer[at];
        buffer[at] = static_cast<char>(byte);
        const std::size_t expected = search.matches(static_cast<unsigned char>(byte)) ? at : kSize;
        ASSERT_EQ(find(search, buffer, 0), expected)
            << search.name << ": byte " << byte << " at " << at;
        buffer[at] = kept;
      }
    }
  }
}

// Random buffers of random length, searched from every offset up to a
// vector's width, so unaligned starts and every tail length are covered.
TEST_P(ByteScan, AgreesWithByteWiseSearchOnRandomBuffers) {
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 400);
  for (const Search& search : kSearches) {
    const std::string background = non_matching(search);
    for (int round = 0; round < 3000; ++round) {
      // Mostly bytes to pass over, so a match often lies deep inside.
      std::string buffer(length(rng), '\0');
      for (char& c : buffer) {
        const int b = byte(rng);
        c = b % 32 == 0 ? static_cast<char>(byte(rng))
                        : background[static_cast<std::size_t>(b) % background.size()];
      }
      for (std::size_t from = 0; from <= std::min<std::size_t>(buffer.size(), 33); ++from) {
        ASSERT_EQ(find(search, buffer, from), byte_wise(search, buffer, from))
            << search.name << " round " << round << " from " << from;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ByteScan, testing::ValuesIn(digitsum::byte_scanners()),
                         [](const auto& param_info) {
                           return std::string(param_info.param->name);
                         });

TEST(ByteScanners, ThePortableOneComesFirstAndTheBestIsRunnable) {
  const auto all = digitsum::byte_scanners();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), &digitsum::portable_byte_scanner());
  EXPECT_TRUE(digitsum::portable_byte_scanner().supported());
  const ByteScanner& best = digitsum::best_byte_scanner();
  EXPECT_TRUE(best.supported());
  // Nothing after the best one runs here: it is the fastest that does.
  const auto at = std::find(all.begin(), all.end(), &best);
  ASSERT_NE(at, all.end());
  for (auto later = at + 1; later != all.end(); ++later) {
    EXPECT_FALSE((*later)->supported()) << (*later)->name;
  }
}

// A back-end that a wrong guard leaves out goes unnoticed otherwise: every
// search still gives the right answers, only slower. Each processor family
// has its own, by the compiler's own names for it, and NEON always runs.
TEST(ByteScanners, EachProcessorFamilyHasItsVectorBackEnds) {
  const auto all = digitsum::byte_scanners();
  std::vector<std::string_view> names(all.size());
  std::transform(all.begin(), all.end(), names.begin(),
                 [](const ByteScanner* scanner) { return scanner->name; });
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  const std::vector<std::string_view> expected = {"word", "sse2", "avx2"};
#elif defined(__GNUC__) && defined(__aarch64__) && defined(__AARCH64EL__)
  const std::vector<std::string_view> expected = {"word", "neon"};
  EXPECT_EQ(digitsum::best_byte_scanner().name, "neon");
#else
  const std::vector<std::string_view> expected = {"word"};
#endif
  EXPECT_EQ(names, expected);
}

TEST(ByteClass, SpaceIsExactlyTheSixCLocaleBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool expected =
        byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
    EXPECT_EQ(digitsum::is_space(static_cast<unsigned char>(byte)), expected) << byte;
  }
}

}  // namespace
