#include <digitsum/conversions.hpp>

#include <gtest/gtest.h>

#include <array>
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

// Texts with a NUL or a byte written in hex are put together with +, so that
// "\xb9" and "1" stay two bytes.
const auto kParseCases = std::to_array<ParseCase>({
    // Plain values, leading zeros, trailing junk.
    {"7", 7},
    {"0550", 550},
    {"  42abc", 42},
    {"-3", -3},
    {"+15", 15},
    {"0", 0},
    {"-0", 0},
    {"12 34", 12},
    {"000000000000000000042", 42},
    // No digit where the number should start.
    {"x", 0},
    {"-", 0},
    {"+", 0},
    {"", 0},
    {"\0"s, 0},
    {"+-1", 0},
    {"--1", 0},
    {"- 1", 0},
    {"a1", 0},
    {"\xb9"s + "1", 0},
    {"\xef\xbc\x91", 0},
    // Every C-locale white-space byte is skipped, and nothing else is.
    {" \t\n\v\f\r-8", -8},
    {"\t9", 9},
    {"\n9", 9},
    {"\v9", 9},
    {"\f9", 9},
    {"\r9", 9},
    {"\xa0"s + "9", 0},
    {"\x85"s + "9", 0},
    {"\b9", 0},
    {"\x1c"s + "9", 0},
    // A NUL ends the text, wherever it stands.
    {"12\0"s + "34", 12},
    {"\0"s + "5", 0},
    {" \0"s + "5", 0},
    {"-\0"s + "5", 0},
    // The edges of int, and clamping beyond them.
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"2147483646", INT_MAX - 1},
    {"-2147483647", INT_MIN + 1},
    {"2147483648", INT_MAX},
    {"-2147483649", INT_MIN},
    {"4294967296", INT_MAX},
    {"4294967295", INT_MAX},
    {"99999999999999999999", INT_MAX},
    {"-99999999999999999999", INT_MIN},
    {"21474836470", INT_MAX},
    {"00002147483647", INT_MAX},
    {"-00002147483648", INT_MIN},
    {"+2147483648x", INT_MAX},
    {"18181818180", INT_MAX},
});

void PrintTo(const ParseCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class StrToInt : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToInt, ReadsLikeAtoiInTheCLocaleAndClamps) {
  EXPECT_EQ(strtoint(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrToInt, testing::ValuesIn(kParseCases));

TEST(StrToInt, DigitValueOfEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const int expected = byte >= '0' && byte <= '9' ? byte - '0' : 0;
    EXPECT_EQ(strtoint(text), expected) << "byte " << byte;
  }
}

struct FormatCase {
  int value;
  const char* expected;
};

constexpr auto kFormatCases = std::to_array<FormatCase>({
    {0, "0"},
    {5, "5"},
    {18, "18"},
    {-5, "-5"},
    {9, "9"},
    {10, "10"},
    {99, "99"},
    {100, "100"},
    {-100, "-100"},
    {1000000000, "1000000000"},
    {999999999, "999999999"},
    {INT_MAX, "2147483647"},
    {INT_MIN, "-2147483648"},
    {INT_MIN + 1, "-2147483647"},
});

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }

class IntToStr : public testing::TestWithParam<FormatCase> {};

TEST_P(IntToStr, WritesPlainDecimal) { EXPECT_EQ(inttostr(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, IntToStr, testing::ValuesIn(kFormatCases));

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
