#include "core/token_summary.hpp"
#include "scan/registry.hpp"
#include "support/print_summary.hpp"
#include "support/random_tokens.hpp"
#include "support/scanners.hpp"
#include "support/summaries.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using digitsum::concat;
using digitsum::TokenSummary;
using digitsum::testing_support::summarize;
using namespace std::string_literals;
using digitsum::testing_support::runnable_scanners;
using digitsum::testing_support::summary_of;
using Digits = std::array<std::uint8_t, TokenSummary::kWindow>;

struct SummaryCase {
  std::string token;
  TokenSummary expected;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << testing::PrintToString(c.token); }

// Written out for the ten-digit window of an int.
static_assert(TokenSummary::kWindow == 10);

const auto kSummaryCases = std::to_array<SummaryCase>({
    {"", {}},
    // A short token fills the head from the left and the tail from the right.
    {"0a7-9",
     {.length = 5,
      .head = {0, 0, 7, 0, 9},
      .tail = {0, 0, 0, 0, 0, 0, 0, 7, 0, 9},
      .first_nonzero = 2}},
    {"1234567890",
     {.length = 10,
      .head = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0},
      .tail = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0},
      .first_nonzero = 0}},
    // The first position past the head.
    {"00000000001",
     {.length = 11,
      .tail = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      .first_nonzero = 10,
      .first_nonzero_past_head = 10}},
    // A long token keeps both ends and both first non-zero positions.
    {"0000000003000004567890123",
     {.length = 25,
      .head = {0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
      .tail = {4, 5, 6, 7, 8, 9, 0, 1, 2, 3},
      .first_nonzero = 9,
      .first_nonzero_past_head = 15}},
    {std::string(30, '0') + "x8" + std::string(5, '0'),
     {.length = 37,
      .tail = {0, 0, 0, 0, 8, 0, 0, 0, 0, 0},
      .first_nonzero = 31,
      .first_nonzero_past_head = 31}},
    // Bytes that are not digits count as zero.
    {std::string("\0\xb9\xff-+:/a", 8), {.length = 8}},
});

class Summarize : public testing::TestWithParam<SummaryCase> {};

TEST_P(Summarize, KeepsWhatTheValueCanDependOn) {
  for (const auto* scanner : runnable_scanners()) {
    EXPECT_EQ(summarize(GetParam().token, *scanner), GetParam().expected) << scanner->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Summarize, testing::ValuesIn(kSummaryCases));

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
        EXPECT_EQ(s, summary_of(block.substr(0, at + 1)));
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
      ASSERT_EQ(pieces, summary_of(token)) << scanner->name << ' ' << token;
    }
  }
}

TEST(TokenSummary, CountsPastFourGigabytes) {
  // Once a non-zero digit past the head is known, appending only looks for
  // the token's end, so 2^32 + 11 bytes take well under a second.
  TokenSummary s = summary_of("00000000001");
  const std::string block(std::size_t{1} << 20U, '7');
  for (int i = 0; i < 4096; ++i) {
    digitsum::append(s, block, digitsum::best_byte_scanner());
  }
  TokenSummary expected = summary_of("00000000001");
  expected.length = (std::uint64_t{1} << 32U) + 11U;
  expected.tail.fill(7);
  EXPECT_EQ(s, expected);
}

// Joining two summaries must give what summarize gives for the joined
// bytes, wherever the token is cut. Every cut of each of these tokens:
// zero runs on both sides of the head's end, non-zero digits just before,
// at and after position kWindow, short fronts whose back's head digits move
// past the head, and bytes that are not digits.
const auto kJoinedTokens = std::to_array<std::string>({
    "",
    "7",
    "1230000000500",
    std::string(17, '0'),
    std::string(20, '0') + "3",
    "0000000001000000",
    "00000000001",
    "000000000090",
    "12345678901234567890123",
    std::string(25, '0') + "9" + std::string(25, '0'),
    "a0\xff"s + "0000000009x",
    "5"s + std::string(30, '0') + "4",
});

TEST(TokenSummary, ConcatAtEveryCutEqualsTheWhole) {
  for (const auto* scanner : runnable_scanners()) {
    for (const std::string& token : kJoinedTokens) {
      const TokenSummary whole = summarize(token, *scanner);
      for (std::size_t cut = 0; cut <= token.size(); ++cut) {
        const std::string_view view = token;
        EXPECT_EQ(
            concat(summarize(view.substr(0, cut), *scanner), summarize(view.substr(cut), *scanner)),
            whole)
            << scanner->name << ' ' << testing::PrintToString(token) << " cut at " << cut;
      }
    }
  }
}

// Three pieces joined in both groupings, and the empty summary on either
// side, for tokens shaped to put digits near the window's edges.
TEST(TokenSummary, ConcatIsAssociativeWithTheEmptySummaryAsIdentity) {
  digitsum::testing_support::TokenGenerator generator(5);
  std::mt19937 rng(17);
  for (int round = 0; round < 20000; ++round) {
    const std::string token = generator.token(round % 2 == 0 ? 30 : 300);
    auto cut = [&rng](std::size_t hi) {
      return std::uniform_int_distribution<std::size_t>(0, hi)(rng);
    };
    const std::string_view view = token;
    const std::string_view a = view.substr(0, cut(view.size()));
    const std::string_view b = view.substr(a.size(), cut(view.size() - a.size()));
    const std::string_view c = view.substr(a.size() + b.size());
    const TokenSummary whole = summary_of(token);
    ASSERT_EQ(concat(concat(summary_of(a), summary_of(b)), summary_of(c)), whole)
        << testing::PrintToString(token) << ' ' << a.size() << '+' << b.size();
    ASSERT_EQ(concat(summary_of(a), concat(summary_of(b), summary_of(c))), whole)
        << testing::PrintToString(token) << ' ' << a.size() << '+' << b.size();
    ASSERT_EQ(concat(TokenSummary{}, whole), whole);
    ASSERT_EQ(concat(whole, TokenSummary{}), whole);
  }
}

// Joined pieces add up past 2^32 bytes in every build, positions included.
TEST(TokenSummary, ConcatCountsPastFourGigabytes) {
  TokenSummary zeros = summary_of(std::string(std::size_t{1} << 20U, '0'));
  for (int i = 0; i < 12; ++i) {
    zeros = concat(zeros, zeros);
  }
  constexpr std::uint64_t k4G = std::uint64_t{1} << 32U;
  ASSERT_EQ(zeros, (TokenSummary{.length = k4G}));

  EXPECT_EQ(
      concat(concat(zeros, summary_of("5")), zeros),
      (TokenSummary{.length = 2 * k4G + 1, .first_nonzero = k4G, .first_nonzero_past_head = k4G}));
  EXPECT_EQ(
      concat(summary_of("00000005"), zeros),
      (TokenSummary{.length = k4G + 8, .head = {0, 0, 0, 0, 0, 0, 0, 5}, .first_nonzero = 7}));
  EXPECT_EQ(concat(summary_of("00000005"), concat(zeros, summary_of("123"))),
            (TokenSummary{.length = k4G + 11,
                          .head = {0, 0, 0, 0, 0, 0, 0, 5},
                          .tail = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
                          .first_nonzero = 7,
                          .first_nonzero_past_head = k4G + 8}));
}

}  // namespace
