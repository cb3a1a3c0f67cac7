#include "core/chunk_summary.hpp"
#include "core/digit_sum.hpp"
#include "core/token_summary.hpp"
#include "support/chunks.hpp"
#include "support/print_summary.hpp"
#include "support/random_tokens.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/summaries.hpp"
#include "support/token_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace digitsum {

// How GoogleTest shows the chunk's parts in a failure message.
void PrintTo(const ChunkSummary& s, std::ostream* os) {
  *os << "{size " << s.size << (s.has_space ? ", with" : ", without") << " white space, leading ";
  PrintTo(s.leading, os);
  for (std::size_t i = 0; i < s.complete_count; ++i) {
    *os << ", complete ";
    PrintTo(s.complete.at(i).token, os);
    *os << " ending at " << s.complete.at(i).end;
  }
  *os << ", trailing ";
  PrintTo(s.trailing, os);
  *os << '}';
}

void PrintTo(const FirstTokens& t, std::ostream* os) {
  *os << "{first ";
  PrintTo(t.first, os);
  *os << ", second ";
  PrintTo(t.second, os);
  *os << (t.ended ? ", ended at " : ", open, end ") << t.end << '}';
}

}  // namespace digitsum

namespace {

using digitsum::ChunkSummary;
using digitsum::first_tokens;
using digitsum::summarize_chunk;
using digitsum::testing_support::chunk_summary_of;
using digitsum::testing_support::join_as_tree;
using digitsum::testing_support::join_in_order;
using digitsum::testing_support::runnable_scanners;
using digitsum::testing_support::summarize_chunks;
using digitsum::testing_support::summary_of;

struct Complete {
  std::string token;
  std::uint64_t end;
};

struct ChunkCase {
  std::string chunk;
  std::string leading;
  bool has_space;
  std::vector<Complete> complete;  // the kept ones
  std::string trailing;
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << testing::PrintToString(c.chunk); }

ChunkSummary expected_summary(const ChunkCase& c) {
  ChunkSummary s;
  s.size = c.chunk.size();
  s.has_space = c.has_space;
  s.leading = summary_of(c.leading);
  for (const Complete& token : c.complete) {
    s.complete.at(s.complete_count++) = {summary_of(token.token), token.end};
  }
  s.trailing = summary_of(c.trailing);
  return s;
}

class SummarizeChunk : public testing::TestWithParam<ChunkCase> {};

TEST_P(SummarizeChunk, SplitsTheChunkAtItsWhiteSpace) {
  for (const auto* scanner : runnable_scanners()) {
    EXPECT_EQ(summarize_chunk(GetParam().chunk, *scanner), expected_summary(GetParam()))
        << scanner->name;
  }
}

const auto kChunkCases = std::to_array<ChunkCase>({
    {"", "", false, {}, ""},
    {"123", "123", false, {}, ""},
    {" \t\n\v\f\r", "", true, {}, ""},
    // Ending exactly at white space: nothing is open at the end.
    {"12 ", "12", true, {}, ""},
    {" 12", "", true, {}, "12"},
    {" 12 ", "", true, {{"12", 3}}, ""},
    {"9 8", "9", true, {}, "8"},
    {"9\r\n8\r\n7", "9", true, {{"8", 4}}, "7"},
    // Past two complete tokens nothing is kept, not even the open one.
    {"ab 12\t34 5", "ab", true, {{"12", 5}, {"34", 8}}, ""},
    {" 1 2 3 4 ", "", true, {{"1", 2}, {"2", 4}}, ""},
    // Tokens and white-space runs many vectors long.
    {std::string(100, '0') + std::string(200, '\n') + std::string(150, '7') + std::string(70, ' ') +
         "x",
     std::string(100, '0'),
     true,
     {{std::string(150, '7'), 450}},
     "x"},
});

INSTANTIATE_TEST_SUITE_P(Cases, SummarizeChunk, testing::ValuesIn(kChunkCases));

// The summary made by stopping after two complete tokens equals the one
// joined from one-byte chunks, which reads every byte.
TEST(SummarizeChunk, StoppingEarlyLosesNothingKept) {
  const std::string chunk = " 12 34 " + std::string(300, '5') + " 6 ";
  std::vector<std::size_t> one_byte(chunk.size(), 1);
  for (const auto* scanner : runnable_scanners()) {
    EXPECT_EQ(summarize_chunk(chunk, *scanner),
              join_in_order(summarize_chunks(chunk, one_byte, *scanner)))
        << scanner->name;
  }
}

struct JoinCase {
  std::string input;
  std::vector<std::size_t> cuts;  // chunk sizes; the rest is one more chunk
  std::string first;
  std::string second;
  bool ended;
  std::uint64_t end;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.input) << " cut " << testing::PrintToString(c.cuts);
}

class ChunkJoin : public testing::TestWithParam<JoinCase> {};

// Chunks joined from the left and as a tree, or one summary extended by
// each chunk, give the summary of the input as one chunk, and the first
// two tokens and where the second ends.
TEST_P(ChunkJoin, GivesTheFirstTwoTokensOfTheWhole) {
  const JoinCase& c = GetParam();
  for (const auto* scanner : runnable_scanners()) {
    const auto chunks = summarize_chunks(c.input, c.cuts, *scanner);
    const ChunkSummary whole = summarize_chunk(c.input, *scanner);
    EXPECT_EQ(join_in_order(chunks), whole) << scanner->name;
    EXPECT_EQ(join_as_tree(chunks), whole) << scanner->name;
    EXPECT_EQ(digitsum::testing_support::extend_in_order(c.input, c.cuts, *scanner), whole)
        << scanner->name;
    EXPECT_EQ(first_tokens(join_in_order(chunks)),
              (digitsum::FirstTokens{summary_of(c.first), summary_of(c.second), c.ended, c.end}))
        << scanner->name;
  }
}

const std::string k20Zeros(20, '0');

const auto kJoinCases = std::to_array<JoinCase>({
    // A token across one join, the first or the second.
    {"12 34 ", {1}, "12", "34", true, 5},
    {"12 34 ", {4}, "12", "34", true, 5},
    // A token across many chunks, some of one byte.
    {"1234567890123 5 ", std::vector<std::size_t>(12, 1), "1234567890123", "5", true, 15},
    {" 9 " + k20Zeros + "7" + k20Zeros + " ",
     {5, 7, 3, 9, 1},
     "9",
     k20Zeros + "7" + k20Zeros,
     true,
     44},
    // A chunk that is all white space, between the tokens or inside the
    // run before the first.
    {"12   34 ", {2, 3}, "12", "34", true, 7},
    {"  \n\n  12 34\n", {2, 2, 2}, "12", "34", true, 11},
    // One chunk holding both tokens, after a chunk of white space and
    // before one with more tokens.
    {" 12 34 99", {1, 6}, "12", "34", true, 6},
    // Zero runs across joins, on both sides of the head's end, and a short
    // front whose back's digits move past the head.
    {k20Zeros + "05 " + k20Zeros + "1 ", {9, 3, 11, 5}, k20Zeros + "05", k20Zeros + "1", true, 44},
    {"1230000000500 7 ", {3}, "1230000000500", "7", true, 15},
    // Chunks ending exactly at white space.
    {"12 34 56", {3, 3}, "12", "34", true, 5},
    // Empty chunks anywhere.
    {"12 34 ", {0, 0, 2, 0, 3, 0}, "12", "34", true, 5},
    {"", {0, 0}, "", "", false, 0},
    // The first token runs into the chunk that ends it and holds the
    // second whole: that chunk settles.
    {"125 6 ", {2}, "125", "6", true, 5},
    // Where the second token ends: at white space, at the input's end, or
    // there is no second token.
    {"1 2", {1, 1}, "1", "2", false, 3},
    {"1 ", {1}, "1", "", false, 2},
    {" \t ", {1, 1}, "", "", false, 3},
    {"1 2 3 4", {1, 1, 1, 1, 1}, "1", "2", true, 3},
});

INSTANTIATE_TEST_SUITE_P(Cases, ChunkJoin, testing::ValuesIn(kJoinCases));

struct SettleCase {
  std::string chunk;
  bool settles;
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << testing::PrintToString(c.chunk); }

class Settles : public testing::TestWithParam<SettleCase> {};

// Whether two tokens end inside the chunk whatever comes before it.
TEST_P(Settles, WhenTwoTokensEndInsideTheChunk) {
  EXPECT_EQ(digitsum::settles(chunk_summary_of(GetParam().chunk)), GetParam().settles);
}

const auto kSettleCases = std::to_array<SettleCase>({
    {"", false},
    {"  ", false},
    {"1 ", false},
    {" 1 ", false},
    {"1 2", false},
    {" 1 2", false},
    // Leading ends a token here, which may have begun in an earlier chunk.
    {"1 2 ", true},
    {"1  2\n3", true},
    {" 1 2 ", true},
    {"\n1\n2\n3\n", true},
});

INSTANTIATE_TEST_SUITE_P(Cases, Settles, testing::ValuesIn(kSettleCases));

// Positions and sizes stay exact past 2^32 bytes in every build.
TEST(ChunkJoin, CountsPastFourGigabytes) {
  ChunkSummary zeros = chunk_summary_of(std::string(std::size_t{1} << 20U, '0'));
  for (int i = 0; i < 12; ++i) {
    zeros = concat(zeros, zeros);
  }
  constexpr std::uint64_t k4G = std::uint64_t{1} << 32U;
  const ChunkSummary joined =
      concat(concat(chunk_summary_of("1 "), zeros), concat(chunk_summary_of(" 2 "), zeros));
  EXPECT_EQ(joined.size, 2 * k4G + 5);
  const digitsum::TokenSummary second_token{.length = k4G};
  EXPECT_EQ(first_tokens(joined),
            (digitsum::FirstTokens{summary_of("1"), second_token, true, k4G + 2}));
  ASSERT_EQ(joined.complete_count, 2U);
  EXPECT_EQ(joined.complete[1], (digitsum::EndedToken{summary_of("2"), k4G + 4}));
}

// Random inputs cut into random chunks, down to one byte and with empty
// ones, against the sequential reader and the literal references: the
// joined summary in both groupings, the first two tokens, the value, where
// the second token ends, and that the joins may stop once a prefix settles.
TEST(ChunkJoin, RandomCutsMatchTheSequentialReader) {
  digitsum::testing_support::TokenGenerator generator(41);
  std::mt19937 rng(43);
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  for (const auto* scanner : runnable_scanners()) {
    for (int round = 0; round < 3000; ++round) {
      const std::size_t scale = round % 2 == 0 ? 1 : 50;
      const std::string input = generator.spaced_tokens(4, 3 * scale, 25 * scale);
      std::vector<std::size_t> cuts;
      const std::size_t largest = pick(1, 12 * scale);
      for (std::size_t at = 0; at < input.size(); at += cuts.back()) {
        cuts.push_back(pick(0, 9) == 0 ? 0 : pick(1, largest));
      }
      const auto where = [&] {
        return std::string(scanner->name) + ' ' + testing::PrintToString(input) + " cut " +
               testing::PrintToString(cuts);
      };

      const auto chunks = summarize_chunks(input, cuts, *scanner);
      const ChunkSummary whole = summarize_chunk(input, *scanner);
      ASSERT_EQ(join_in_order(chunks), whole) << where();
      ASSERT_EQ(join_as_tree(chunks), whole) << where();
      ASSERT_EQ(digitsum::testing_support::extend_in_order(input, cuts, *scanner), whole)
          << where();

      const digitsum::FirstTokens tokens = first_tokens(whole);
      digitsum::testing_support::ScriptedSource source(
          digitsum::testing_support::pieces_of(input, pick(1, 20 * scale)));
      std::vector<char> buffer(pick(1, 40 * scale));
      digitsum::testing_support::TokenReader reader(source, buffer, *scanner);
      ASSERT_EQ(tokens.first, reader.next_token()) << where();
      ASSERT_EQ(tokens.second, reader.next_token()) << where();
      const auto expected = digitsum::reference::tokens(input, 2);
      ASSERT_EQ(digitsum::digit_sum(tokens.first, tokens.second),
                digitsum::reference::digit_sum(expected[0], expected[1]))
          << where();
      const std::size_t end = digitsum::reference::tokens_end(input, 2);
      ASSERT_EQ(tokens.end, end) << where();
      ASSERT_EQ(tokens.ended, end < input.size()) << where();

      // Joined from the left, a prefix settles exactly when its tokens have
      // ended, and then they are the whole input's.
      ChunkSummary prefix;
      for (const ChunkSummary& chunk : chunks) {
        prefix = concat(prefix, chunk);
        ASSERT_EQ(first_tokens(prefix).ended, digitsum::settles(prefix)) << where();
        if (digitsum::settles(chunk) || digitsum::settles(prefix)) {
          ASSERT_TRUE(digitsum::settles(prefix)) << where();
          ASSERT_EQ(first_tokens(prefix), tokens) << where();
          break;
        }
      }
    }
  }
}

}  // namespace
