#include "core/token_reader.hpp"
#include "scan/registry.hpp"
#include "support/random_tokens.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/summaries.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using digitsum::TokenReader;
using digitsum::testing_support::pieces_of;
using digitsum::testing_support::runnable_scanners;
using digitsum::testing_support::ScriptedSource;
using digitsum::testing_support::summary_of;
using namespace std::string_literals;

struct ReadCase {
  std::string input;
  std::string first;
  std::string second;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class TokenReading : public testing::TestWithParam<ReadCase> {};

// Every case is read with several block sizes, down to one byte, so tokens
// and white-space runs that straddle blocks are covered, and with every
// scanner the processor runs.
TEST_P(TokenReading, SplitsOnCLocaleWhiteSpaceOnly) {
  const ReadCase& c = GetParam();
  for (const auto* scanner : runnable_scanners()) {
    for (const std::size_t block : {1U, 2U, 3U, 7U, 64U, 1000U}) {
      for (const std::size_t piece : {1U, 5U, 1000U}) {
        ScriptedSource source(pieces_of(c.input, piece));
        std::vector<char> buffer(block);
        TokenReader reader(source, buffer, *scanner);
        EXPECT_EQ(reader.next_token(), summary_of(c.first)) << scanner->name << " block " << block;
        EXPECT_EQ(reader.next_token(), summary_of(c.second)) << scanner->name << " block " << block;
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

INSTANTIATE_TEST_SUITE_P(Cases, TokenReading, testing::ValuesIn(kReadCases));

// Short runs and blocks for the boundaries, long ones for the vector steps.
TEST(TokenReading, RandomInputMatchesAPlainSplit) {
  digitsum::testing_support::TokenGenerator generator(99);
  std::mt19937 rng(3);
  const std::string spaces = " \t\n\v\f\r";
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  for (const auto* scanner : runnable_scanners()) {
    for (int round = 0; round < 4000; ++round) {
      const std::size_t scale = round % 2 == 0 ? 1 : 100;
      std::string input;
      for (std::size_t parts = pick(0, 4); parts > 0; --parts) {
        for (std::size_t run = pick(0, 3 * scale); run > 0; --run) {
          input += spaces[pick(0, spaces.size() - 1)];
        }
        input += generator.token(30 * scale);
      }
      const auto expected = digitsum::reference::tokens(input, 2);
      ScriptedSource source(pieces_of(input, pick(1, 20 * scale)));
      std::vector<char> buffer(pick(1, 40 * scale));
      TokenReader reader(source, buffer, *scanner);
      ASSERT_EQ(reader.next_token(), summary_of(expected[0]))
          << scanner->name << ' ' << testing::PrintToString(input);
      ASSERT_EQ(reader.next_token(), summary_of(expected[1]))
          << scanner->name << ' ' << testing::PrintToString(input);
    }
  }
}

// At a console the tokens arrive as one line and more input may never come
// without a prompt: the reader must not ask for more than it needs.
TEST(TokenReading, ReadsNoFurtherThanTheLineThatEndsTheSecondToken) {
  ScriptedSource source({"12 34\n", "7\n"});
  std::vector<char> buffer(4096);
  TokenReader reader(source, buffer, digitsum::portable_byte_scanner());
  EXPECT_EQ(reader.next_token(), summary_of("12"));
  EXPECT_EQ(reader.next_token(), summary_of("34"));
  EXPECT_EQ(source.reads(), 1);
  reader.skip_integer();
  EXPECT_EQ(source.reads(), 2);
  EXPECT_EQ(source.reads_after_end(), 0);
}

TEST(TokenReading, ATokenAtTheEndOfABlockWaitsForWhatFollows) {
  ScriptedSource source({"12 34", "5 ", "6"});
  std::vector<char> buffer(4096);
  TokenReader reader(source, buffer, digitsum::portable_byte_scanner());
  EXPECT_EQ(reader.next_token(), summary_of("12"));
  EXPECT_EQ(reader.next_token(), summary_of("345"));
  EXPECT_EQ(source.reads(), 2);
}

TEST(TokenReading, TheEndOfInputIsFinal) {
  // Once a read has found the end, the reader never reads again: at a
  // console that would wait for a second Ctrl-D.
  ScriptedSource source({"12"});
  std::vector<char> buffer(16);
  TokenReader reader(source, buffer, digitsum::portable_byte_scanner());
  EXPECT_EQ(reader.next_token(), summary_of("12"));
  EXPECT_EQ(reader.next_token(), summary_of(""));
  reader.skip_integer();
  EXPECT_EQ(source.reads_after_end(), 1);
}

struct FailureCase {
  std::deque<std::string> pieces;  // what arrives before the read that fails
  std::string first;
  std::string second;
  bool failed_before_pause;  // whether the tokens needed the failed read
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.pieces) << " then EIO";
}

class FailedRead : public testing::TestWithParam<FailureCase> {};

// A failed read ends the input where it happened: the tokens hold what came
// before it, the source keeps its error, and no read is tried again. Whether
// the error shows before the pause tells a caller whether the value is
// whole.
TEST_P(FailedRead, EndsTheInputAndIsNeverRetried) {
  const FailureCase& c = GetParam();
  ScriptedSource source(c.pieces, EIO);
  std::vector<char> buffer(4);
  TokenReader reader(source, buffer, digitsum::portable_byte_scanner());
  EXPECT_EQ(reader.next_token(), summary_of(c.first));
  EXPECT_EQ(reader.next_token(), summary_of(c.second));
  EXPECT_EQ(source.error(), c.failed_before_pause ? EIO : 0);
  reader.skip_integer();
  EXPECT_EQ(source.error(), EIO);
  EXPECT_EQ(reader.next_token(), summary_of(""));
  EXPECT_EQ(source.reads_after_end(), 1);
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
  std::string input;
  std::string left;  // the token a later read would find
};

class PauseRead : public testing::TestWithParam<PauseCase> {};

TEST_P(PauseRead, TakesWhiteSpaceASignAndDigitsOnly) {
  for (const auto* scanner : runnable_scanners()) {
    for (const std::size_t block : {2U, 4096U}) {
      ScriptedSource source(pieces_of(GetParam().input, block == 2 ? 1 : 1000));
      std::vector<char> buffer(block);
      TokenReader reader(source, buffer, *scanner);
      reader.skip_integer();
      EXPECT_EQ(reader.next_token(), summary_of(GetParam().left))
          << scanner->name << " block " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PauseRead,
    testing::Values(PauseCase{"7", ""}, PauseCase{"  \n-12x 5", "x"}, PauseCase{"+ 5", "5"},
                    PauseCase{"+-5", "-5"}, PauseCase{"abc", "abc"}, PauseCase{"\r\n99\r\n", ""},
                    PauseCase{"0012.5", ".5"}, PauseCase{"", ""},
                    PauseCase{std::string(300, ' ') + std::string(500, '7') + "x9", "x9"}));

}  // namespace

namespace {

// Bytes the caller put in the buffer and handed over are read before the
// source, and a reader that runs past them goes on with the source.
TEST(TokenReaderHold, ReadsTheHeldBytesFirstThenTheSource) {
  struct Case {
    std::string held;
    std::string source;
    std::string after_pause;  // the token a read after the pause finds
  };
  for (const Case& c : {Case{" 7 x", "", "x"}, Case{" 7", "8 y", "y"}, Case{"  ", " -3 z", "z"},
                        Case{"", "5 w", "w"}}) {
    ScriptedSource source({c.source});
    std::vector<char> buffer(16, '#');
    std::copy(c.held.begin(), c.held.end(), buffer.begin() + 3);
    TokenReader reader(source, buffer, digitsum::portable_byte_scanner());
    reader.hold(3, 3 + c.held.size());
    EXPECT_EQ(reader.held(), c.held.size());
    reader.skip_integer();
    EXPECT_EQ(reader.next_token(), summary_of(c.after_pause)) << c.held << "|" << c.source;
  }
}

}  // namespace
