// Reading the tokens of a stream in order, and the pause read after them:
// the tokens against a plain split, with blocks and pieces of every size
// and every scanner; what is read, and when; and what a failed read
// leaves.

#include "read/stream_tokens.hpp"
#include "read/pause.hpp"
#include "support/random_tokens.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/summaries.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using digitsum::InputTokens;
using digitsum::read_stream_tokens;
using digitsum::skip_integer;
using digitsum::testing_support::pieces_of;
using digitsum::testing_support::portable_scanner;
using digitsum::testing_support::runnable_scanners;
using digitsum::testing_support::ScriptedSource;
using digitsum::testing_support::summary_of;
using namespace std::string_literals;

// What a later read finds after the pause: the bytes it left in the block,
// then the rest of the source.
std::string left_after(std::span<const char> held, ScriptedSource& source) {
  std::string left(held.begin(), held.end());
  std::array<char, 64> buffer{};
  for (std::size_t got = 1; got != 0;) {
    got = source.read_some(buffer);
    left.append(buffer.data(), got);
  }
  return left;
}

struct ReadCase {
  std::string input;
  std::string first;
  std::string second;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class StreamTokens : public testing::TestWithParam<ReadCase> {};

// Every case is read with several block sizes, down to one byte, so tokens
// and white-space runs that straddle blocks are covered, and with every
// scanner the processor runs.
TEST_P(StreamTokens, SplitOnCLocaleWhiteSpaceOnly) {
  const ReadCase& c = GetParam();
  for (const auto* scanner : runnable_scanners()) {
    for (const std::size_t block : {1U, 2U, 3U, 7U, 64U, 1000U}) {
      for (const std::size_t piece : {1U, 5U, 1000U}) {
        ScriptedSource source(pieces_of(c.input, piece));
        std::vector<char> buffer(block);
        const InputTokens got = read_stream_tokens(source, buffer, *scanner);
        EXPECT_EQ(got.tokens.first, summary_of(c.first)) << scanner->name << " block " << block;
        EXPECT_EQ(got.tokens.second, summary_of(c.second)) << scanner->name << " block " << block;
        EXPECT_EQ(got.error, 0);
      }
    }
  }
}

// Texts with a NUL or a byte written in hex are put together with +, so that
// "\xa0" and "2" stay two bytes.
const auto kReadCases = std::to_array<ReadCase>({
    {"12 34", "12", "34"},
    {"12\t34", "12", "34"},
    {"12\n34", "12", "34"},
    {"12\v34", "12", "34"},
    {"12\f34", "12", "34"},
    {"12\r34", "12", "34"},
    {"12\r\n34\r\n", "12", "34"},
    {" \t\n\v\f\r12 \t\n\v\f\r34 \t\n\v\f\r", "12", "34"},
    {"1 2 3", "1", "2"},
    {"12", "12", ""},
    {"", "", ""},
    {" \n\t ", "", ""},
    // Bytes that are not C-locale white space belong to the token.
    {"1\xa0"s + "2 3\x85" + "4", "1\xa0"s + "2", "3\x85"s + "4"},
    {"1\0"s + "2 3", "1\0"s + "2", "3"},
    {"1\b2\x1c"s + "3 4", "1\b2\x1c"s + "3", "4"},
    {std::string(300, '0') + "7 " + std::string(250, '9'), std::string(300, '0') + "7",
     std::string(250, '9')},
    // Runs of white space many vectors long, between and after the tokens.
    {std::string(500, ' ') + "12" + std::string(400, '\n') + "0\x1a" + std::string(300, '\t') + "9",
     "12", "0\x1a"},
});

INSTANTIATE_TEST_SUITE_P(Cases, StreamTokens, testing::ValuesIn(kReadCases));

// Short runs and blocks for the boundaries, long ones for the vector steps;
// and the pause after the tokens leaves what an integer extraction leaves.
TEST(StreamTokens, RandomInputMatchesAPlainSplit) {
  digitsum::testing_support::TokenGenerator generator(99);
  std::mt19937 rng(3);
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  for (const auto* scanner : runnable_scanners()) {
    for (int round = 0; round < 4000; ++round) {
      const std::size_t scale = round % 2 == 0 ? 1 : 100;
      const std::string input = generator.spaced_tokens(5, 3 * scale, 30 * scale);
      const auto expected = digitsum::reference::tokens(input, 2);
      ScriptedSource source(pieces_of(input, pick(1, 20 * scale)));
      std::vector<char> buffer(pick(1, 40 * scale));
      const InputTokens got = read_stream_tokens(source, buffer, *scanner);
      ASSERT_EQ(got.tokens.first, summary_of(expected[0]))
          << scanner->name << ' ' << testing::PrintToString(input);
      ASSERT_EQ(got.tokens.second, summary_of(expected[1]))
          << scanner->name << ' ' << testing::PrintToString(input);
      const std::span<const char> left = skip_integer(got.held(buffer), source, buffer, *scanner);
      ASSERT_EQ(digitsum::reference::tokens(left_after(left, source), 1)[0],
                digitsum::reference::after_integer(input))
          << scanner->name << ' ' << testing::PrintToString(input);
    }
  }
}

// At a console the tokens arrive as one line and more input may never come
// without a prompt: the reader must not ask for more than it needs, and
// the pause reads only once the tokens have ended.
TEST(StreamTokens, ReadNoFurtherThanTheLineThatEndsTheSecondToken) {
  ScriptedSource source({"12 34\n", "7\n"});
  std::vector<char> buffer(4096);
  const InputTokens got = read_stream_tokens(source, buffer, portable_scanner());
  EXPECT_EQ(got.tokens.first, summary_of("12"));
  EXPECT_EQ(got.tokens.second, summary_of("34"));
  EXPECT_EQ(source.reads(), 1);
  static_cast<void>(skip_integer(got.held(buffer), source, buffer, portable_scanner()));
  EXPECT_EQ(source.reads(), 2);
  EXPECT_EQ(source.reads_after_end(), 0);
}

TEST(StreamTokens, ATokenAtTheEndOfABlockWaitsForWhatFollows) {
  ScriptedSource source({"12 34", "5 ", "6"});
  std::vector<char> buffer(4096);
  const InputTokens got = read_stream_tokens(source, buffer, portable_scanner());
  EXPECT_EQ(got.tokens.first, summary_of("12"));
  EXPECT_EQ(got.tokens.second, summary_of("345"));
  EXPECT_EQ(source.reads(), 2);
}

// The bytes after the tokens in the block they settled in are held for the
// pause, and where the reader stands counts from the stream's start.
TEST(StreamTokens, HoldTheBytesAfterTheTokensForThePause) {
  struct Case {
    std::deque<std::string> pieces;
    std::size_t block;
    std::uint64_t stop;
    std::string held;
  };
  for (const Case& c : {Case{{"12 34 7 x"}, 64, 5, " 7 x"}, Case{{"12 34", " 7"}, 64, 5, " 7"},
                        Case{{"12 34 7"}, 3, 5, " "}, Case{{"  12  345"}, 64, 9, ""}}) {
    ScriptedSource source(c.pieces);
    std::vector<char> buffer(c.block);
    const InputTokens got = read_stream_tokens(source, buffer, portable_scanner());
    EXPECT_EQ(got.stop, c.stop) << c.pieces.front();
    const std::span<const char> held = got.held(buffer);
    EXPECT_EQ(std::string(held.begin(), held.end()), c.held) << c.pieces.front();
  }
}

struct FailureCase {
  std::deque<std::string> pieces;  // what arrives before the read that fails
  std::string first;
  std::string second;
  bool failed;  // whether the tokens needed the failed read
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.pieces) << " then EIO";
}

class FailedRead : public testing::TestWithParam<FailureCase> {};

// A failed read before the tokens have ended is the result's error; one
// that only the pause meets is not.
TEST_P(FailedRead, FailsTheTokensOnlyWhenTheyNeededIt) {
  const FailureCase& c = GetParam();
  ScriptedSource source(c.pieces, EIO);
  std::vector<char> buffer(4);
  const InputTokens got = read_stream_tokens(source, buffer, portable_scanner());
  EXPECT_EQ(got.error, c.failed ? EIO : 0);
  EXPECT_EQ(got.tokens.first, summary_of(c.first));
  EXPECT_EQ(got.tokens.second, summary_of(c.second));
  EXPECT_EQ(source.reads_after_end(), c.failed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRead,
                         testing::Values(FailureCase{{}, "", "", true},
                                         FailureCase{{" \n"}, "", "", true},
                                         FailureCase{{"12"}, "12", "", true},
                                         FailureCase{{"12 3", "4"}, "12", "34", true},
                                         // The second token ended at white space: only the pause
                                         // needed more.
                                         FailureCase{{"12 34\n"}, "12", "34", false},
                                         FailureCase{{"12 34 ", "-"}, "12", "34", false}));

struct PauseCase {
  std::string held;   // bytes already read
  std::string input;  // what the source gives after them
  std::string left;   // the token a later read would find
};

void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.held) << " then " << testing::PrintToString(c.input);
}

class PauseRead : public testing::TestWithParam<PauseCase> {};

// The held bytes first, then the source, across blocks of any size.
TEST_P(PauseRead, TakesWhiteSpaceASignAndDigitsOnly) {
  const PauseCase& c = GetParam();
  for (const auto* scanner : runnable_scanners()) {
    for (const std::size_t block : {1U, 2U, 4096U}) {
      ScriptedSource source(pieces_of(c.input, block == 1 ? 1 : 1000));
      std::vector<char> buffer(block);
      const std::span<const char> left = skip_integer(c.held, source, buffer, *scanner);
      EXPECT_LE(source.reads_after_end(), 1);
      EXPECT_EQ(digitsum::reference::tokens(left_after(left, source), 1)[0], c.left)
          << scanner->name << " block " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PauseRead,
    testing::Values(PauseCase{"", "7", ""}, PauseCase{"", "  \n-12x 5", "x"},
                    PauseCase{"", "+ 5", "5"}, PauseCase{"", "+-5", "-5"},
                    PauseCase{"", "abc", "abc"}, PauseCase{"", "\r\n99\r\n", ""},
                    PauseCase{"", "0012.5", ".5"}, PauseCase{"", "", ""},
                    PauseCase{"", std::string(300, ' ') + std::string(500, '7') + "x9", "x9"},
                    PauseCase{" 7 x", "", "x"}, PauseCase{" 7", "8 y", "y"},
                    PauseCase{"  ", " -3 z", "z"}, PauseCase{" -", "3z", "z"},
                    PauseCase{"\n", "", ""}));

}  // namespace
