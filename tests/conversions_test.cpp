#include <digitsum/conversions.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using digitsum::inttostr;
using digitsum::strtoint;
using namespace std::string_literals;

struct ParseCase {
  std::string text;
  int expected;
};

class StrToInt : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToInt, ReadsLikeAtoiInTheCLocaleAndClamps) {
  EXPECT_EQ(strtoint(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrToInt,
    testing::Values(
        // Plain values, leading zeros, trailing junk.
        ParseCase{"7", 7}, ParseCase{"0550", 550}, ParseCase{"  42abc", 42}, ParseCase{"-3", -3},
        ParseCase{"+15", 15}, ParseCase{"0", 0}, ParseCase{"-0", 0}, ParseCase{"12 34", 12},
        ParseCase{"000000000000000000042", 42},
        // No digit where the number should start.
        ParseCase{"x", 0}, ParseCase{"-", 0}, ParseCase{"+", 0}, ParseCase{"", 0},
        ParseCase{"\0"s, 0}, ParseCase{"+-1", 0}, ParseCase{"--1", 0}, ParseCase{"- 1", 0},
        ParseCase{"a1", 0},
        ParseCase{"\xb9"
                  "1",
                  0},
        ParseCase{"\xef\xbc\x91", 0},
        // Every C-locale white-space byte is skipped, and nothing else is.
        ParseCase{" \t\n\v\f\r-8", -8}, ParseCase{"\t9", 9}, ParseCase{"\n9", 9},
        ParseCase{"\v9", 9}, ParseCase{"\f9", 9}, ParseCase{"\r9", 9},
        ParseCase{"\xa0"
                  "9",
                  0},
        ParseCase{"\x85"
                  "9",
                  0},
        ParseCase{"\b9", 0},
        ParseCase{"\x1c"
                  "9",
                  0},
        // A NUL ends the text, wherever it stands.
        ParseCase{"12\0"
                  "34"s,
                  12},
        ParseCase{"\0"
                  "5"s,
                  0},
        ParseCase{" \0"
                  "5"s,
                  0},
        ParseCase{"-\0"
                  "5"s,
                  0},
        // The edges of int, and clamping beyond them.
        ParseCase{"2147483647", INT_MAX}, ParseCase{"-2147483648", INT_MIN},
        ParseCase{"2147483646", INT_MAX - 1}, ParseCase{"-2147483647", INT_MIN + 1},
        ParseCase{"2147483648", INT_MAX}, ParseCase{"-2147483649", INT_MIN},
        ParseCase{"4294967296", INT_MAX}, ParseCase{"4294967295", INT_MAX},
        ParseCase{"99999999999999999999", INT_MAX}, ParseCase{"-99999999999999999999", INT_MIN},
        ParseCase{"21474836470", INT_MAX}, ParseCase{"00002147483647", INT_MAX},
        ParseCase{"-00002147483648", INT_MIN}, ParseCase{"+2147483648x", INT_MAX},
        ParseCase{"18181818180", INT_MAX}));

TEST(StrToInt, DigitValueOfEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const int expected = byte >= '0' && byte <= '9' ? byte - '0' : 0;
    EXPECT_EQ(strtoint(text), expected) << "byte " << byte;
  }
}

struct FormatCase {
  int value;
  std::string expected;
};

class IntToStr : public testing::TestWithParam<FormatCase> {};

TEST_P(IntToStr, WritesPlainDecimal) { EXPECT_EQ(inttostr(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IntToStr,
    testing::Values(FormatCase{0, "0"}, FormatCase{5, "5"}, FormatCase{18, "18"},
                    FormatCase{-5, "-5"}, FormatCase{9, "9"}, FormatCase{10, "10"},
                    FormatCase{99, "99"}, FormatCase{100, "100"}, FormatCase{-100, "-100"},
                    FormatCase{1000000000, "1000000000"}, FormatCase{999999999, "999999999"},
                    FormatCase{INT_MAX, "2147483647"}, FormatCase{INT_MIN, "-2147483648"},
                    FormatCase{INT_MIN + 1, "-2147483647"}));

TEST(Conversions, RoundTripAcrossEveryWidthAndBothEdges) {
  // Every power of ten and its neighbours, both signs, plus the extremes.
  for (long long p = 1; p <= 1000000000LL; p *= 10) {
    for (const long long v : {p - 1, p, p + 1, -(p - 1), -p, -(p + 1)}) {
      const auto value = static_cast<int>(v);
      EXPECT_EQ(strtoint(inttostr(value)), value);
      EXPECT_EQ(inttostr(value), std::to_string(value));
    }
  }
  for (const int value : {INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1}) {
    EXPECT_EQ(strtoint(inttostr(value)), value);
  }
}

}  // namespace
