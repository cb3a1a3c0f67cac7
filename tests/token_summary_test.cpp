#include "token_summary.hpp"
#include "support/random_tokens.hpp"
#include "support/scanners.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using digitsum::kNoPosition;
using digitsum::summarize;
using digitsum::TokenSummary;
using digitsum::testing_support::runnable_scanners;
using Digits = std::array<std::uint8_t, 10>;

TEST(TokenSummary, EmptyTokenHasNoDigits) {
  const TokenSummary s = summarize("");
  EXPECT_EQ(s.length, 0U);
  EXPECT_EQ(s.first_nonzero, kNoPosition);
  EXPECT_EQ(s.first_nonzero_from_10, kNoPosition);
  EXPECT_EQ(s.head, Digits{});
  EXPECT_EQ(s.tail, Digits{});
}

TEST(TokenSummary, ShortTokenFillsHeadFromTheLeftAndTailFromTheRight) {
  const TokenSummary s = summarize("0a7-9");
  EXPECT_EQ(s.length, 5U);
  EXPECT_EQ(s.head, (Digits{0, 0, 7, 0, 9, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.tail, (Digits{0, 0, 0, 0, 0, 0, 0, 7, 0, 9}));
  EXPECT_EQ(s.first_nonzero, 2U);
  EXPECT_EQ(s.first_nonzero_from_10, kNoPosition);
}

TEST(TokenSummary, LongTokenKeepsBothEndsAndBothFirstNonZeroPositions) {
  // Positions 0-8 '0', 9 '3', 10-14 '0', then "4567890123" at 15-24.
  const TokenSummary s = summarize("0000000003000004567890123");
  EXPECT_EQ(s.length, 25U);
  EXPECT_EQ(s.head, (Digits{0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(s.tail, (Digits{4, 5, 6, 7, 8, 9, 0, 1, 2, 3}));
  EXPECT_EQ(s.first_nonzero, 9U);
  EXPECT_EQ(s.first_nonzero_from_10, 15U);
}

TEST(TokenSummary, NonZeroOnlyBeyondTheHead) {
  const std::string token = std::string(30, '0') + "x8" + std::string(5, '0');
  const TokenSummary s = summarize(token);
  EXPECT_EQ(s.first_nonzero, 31U);
  EXPECT_EQ(s.first_nonzero_from_10, 31U);
  EXPECT_EQ(s.tail, (Digits{0, 0, 0, 0, 8, 0, 0, 0, 0, 0}));
}

TEST(TokenSummary, NonDigitBytesCountAsZero) {
  const TokenSummary s = summarize(std::string_view("\0\xb9\xff-+:/a", 8));
  EXPECT_EQ(s.length, 8U);
  EXPECT_EQ(s.first_nonzero, kNoPosition);
  EXPECT_EQ(s.head, Digits{});
}

// The reader hands over whole blocks; append takes the token's part and
// says where the token ended.
TEST(TokenSummary, AppendStopsAtTheFirstWhiteSpaceByte) {
  for (const auto* scanner : runnable_scanners()) {
    for (const char space : std::string(" \t\n\v\f\r")) {
      for (const std::size_t at : {0U, 3U, 10U, 11U, 40U, 200U}) {
        std::string block(at, '0');
        block += '5';
        block += space;
        block += "99";
        TokenSummary s;
        EXPECT_EQ(digitsum::append(s, block, *scanner), at + 1)
            << scanner->name << ' ' << int{space} << " at " << at;
        EXPECT_EQ(s, summarize(block.substr(0, at + 1)));
        EXPECT_EQ(s.length, at + 1);
        EXPECT_EQ(s.first_nonzero, at);
      }
    }
  }
}

// A token arrives in blocks of whatever size the input gives; the summary
// must not depend on where the blocks break, nor on the scanner. Short
// tokens and pieces for the edges, long ones for the vector steps.
TEST(TokenSummary, PiecewiseEqualsWhole) {
  digitsum::testing_support::TokenGenerator generator(7);
  std::mt19937 rng(11);
  for (const auto* scanner : runnable_scanners()) {
    for (int round = 0; round < 10000; ++round) {
      const std::size_t scale = round % 2 == 0 ? 1 : 20;
      const std::string token = generator.token(60 * scale);
      TokenSummary pieces;
      std::string_view rest = token;
      while (!rest.empty()) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 13 * scale)(rng);
        const std::string_view piece = rest.substr(0, size);
        digitsum::append(pieces, piece, *scanner);
        rest.remove_prefix(piece.size());
      }
      ASSERT_EQ(pieces, summarize(token)) << scanner->name << ' ' << token;
    }
  }
}

TEST(TokenSummary, CountsPastFourGigabytes) {
  // Once a non-zero digit beyond position 10 is known, appending only
  // looks for the token's end, so 2^32 + 11 bytes take well under a second.
  TokenSummary s = summarize("00000000001");
  const std::string block(std::size_t{1} << 20U, '7');
  for (int i = 0; i < 4096; ++i) {
    digitsum::append(s, block, digitsum::best_byte_scanner());
  }
  EXPECT_EQ(s.length, (std::uint64_t{1} << 32U) + 11U);
  EXPECT_EQ(s.first_nonzero, 10U);
  EXPECT_EQ(s.first_nonzero_from_10, 10U);
  EXPECT_EQ(s.tail, (Digits{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

}  // namespace
