#include "core/digit_sum.hpp"
#include "core/token_summary.hpp"
#include "support/random_tokens.hpp"
#include "support/reference.hpp"
#include "support/summaries.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

using digitsum::kMaxValue;
using digitsum::testing_support::summary_of;

int digit_sum_of(const std::string& first, const std::string& second) {
  return digitsum::digit_sum(summary_of(first), summary_of(second));
}

struct Case {
  std::string first;
  std::string second;
  int expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.first.substr(0, 40) << "\" \"" << c.second.substr(0, 40) << '"';
}

class DigitSum : public testing::TestWithParam<Case> {};

TEST_P(DigitSum, PrintsTheExpectedValue) {
  const Case& c = GetParam();
  EXPECT_EQ(digit_sum_of(c.first, c.second), c.expected);
  EXPECT_EQ(digitsum::reference::digit_sum(c.first, c.second), c.expected)
      << "the reference disagrees with the table";
}

const std::string kZeros5000(5000, '0');

// Written out for the 32-bit int: the clamp at 2147483647 and its ten
// digits.
static_assert(std::is_same_v<digitsum::Value, int> && kMaxValue == 2147483647);

INSTANTIATE_TEST_SUITE_P(
    Cases, DigitSum,
    testing::Values(
        Case{"12", "34", 55},
        // Equal lengths keep the input order, and the order decides.
        Case{"12", "35", 56}, Case{"35", "12", 65},
        // The longer token is L whichever comes first.
        Case{"345", "12", 550}, Case{"12", "345", 550}, Case{"123", "4", 500}, Case{"12", "3", 40},
        // A two-digit pass sum, nothing carried.
        Case{"7", "8", 15}, Case{"19", "91", 182}, Case{"99", "99", 1818}, Case{"0", "0", 0},
        Case{"a1", "2b", 30}, Case{"-5", "12", 62},
        // Missing tokens.
        Case{"12", "", 0}, Case{"", "", 0}, Case{"", "12", 0},
        // Beyond 32 bits: the exact quotient while it fits, kMaxValue after.
        Case{"99999", "99999", 1818181818}, Case{"999999", "999999", kMaxValue},
        Case{"1", "1000000000", 2000000000}, Case{"1", "10000000000", kMaxValue},
        Case{"2", "1000000000", kMaxValue}, Case{"0", "1000000000", 1000000000},
        Case{"0", kZeros5000, 0}, Case{kZeros5000, kZeros5000, 0},
        Case{"0000000000", "2147483646", 2147483646}, Case{"0000000000", "2147483647", kMaxValue},
        Case{"0000000000", "2147483648", kMaxValue},
        // Eleven passes whose first is zero: still exact.
        Case{"00000000000", "02147483646", 2147483646},
        // A non-zero pass eleven from the end never fits...
        Case{"00000000000", "10000000000", kMaxValue},
        Case{"00000000001", "00000000000", kMaxValue},
        // ...but L's digits at or after position m never contribute.
        Case{"000000000005", "00000000003", 30},
        Case{std::string("4").append(2000, '0'), std::string(1999, '0') + "3", 70},
        Case{std::string("9").append(1998, '0'), std::string(1990, '0') + "123456789", 1234567818},
        // Past ten trailing zeros a non-zero value never fits.
        Case{"1", "00000000000", kMaxValue}, Case{"0", "00000000000", 0}));

// The table above holds the cases we thought of; this compares against the
// literal algorithm on many random tokens shaped to sit near the 32-bit edge.
TEST(DigitSumRandom, MatchesTheLiteralAlgorithm) {
  digitsum::testing_support::TokenGenerator generator(0x5eed2026);
  int exact = 0;
  constexpr int kRounds = 200000;
  for (int round = 0; round < kRounds; ++round) {
    const auto [first, second] = generator.pair(40);
    const int expected = digitsum::reference::digit_sum(first, second);
    ASSERT_EQ(digit_sum_of(first, second), expected)
        << "round " << round << ": \"" << first << "\" \"" << second << '"';
    exact += expected != 0 && expected != kMaxValue ? 1 : 0;
  }
  // Guard the generator itself: a good share of rounds must land on a value
  // that is neither 0 nor clamped, or the comparison would prove little.
  EXPECT_GT(exact, kRounds / 5);
}

// Lengths past 2^32, on summaries built directly: a 32-bit count would wrap
// and pair the wrong positions or miss the trailing zeros.
TEST(DigitSumHuge, LengthsPastFourGigabytesStayExact) {
  constexpr std::uint64_t k4G = std::uint64_t{1} << 32U;
  // S: zeros then "3", m = 2^32 + 5. L: '4' then zeros, n = m + 1.
  digitsum::TokenSummary shorter = summary_of("0000000003");
  shorter.length = k4G + 5;
  shorter.first_nonzero = shorter.length - 1;
  shorter.first_nonzero_past_head = shorter.length - 1;
  digitsum::TokenSummary longer = summary_of("4000000000");
  longer.length = k4G + 6;
  EXPECT_EQ(digitsum::digit_sum(longer, shorter), 70);
  EXPECT_EQ(digitsum::digit_sum(shorter, longer), 70);

  // n - m = 2^32: a non-zero value with that many zeros never fits, though
  // the difference is 0 in 32 bits.
  const digitsum::TokenSummary one = summary_of("1");
  digitsum::TokenSummary far = summary_of("0000000000");
  far.length = k4G + 1;
  EXPECT_EQ(digitsum::digit_sum(one, far), kMaxValue);
  EXPECT_EQ(digitsum::digit_sum(summary_of("0"), far), 0);

  // L's non-zero digit at 2^32 + 3 lies before m = 2^32 + 5: it pairs with
  // S[1] and makes a pass eleven or more from the end.
  digitsum::TokenSummary marked = longer;
  marked.first_nonzero_past_head = k4G + 3;
  EXPECT_EQ(digitsum::digit_sum(marked, shorter), kMaxValue);
  marked.first_nonzero_past_head = k4G + 5;  // at m: never paired
  EXPECT_EQ(digitsum::digit_sum(marked, shorter), 70);
}

}  // namespace
