// Calls the installed conversions through their public header and checks
// what they return. Exits 1 and names each wrong value, 0 when all are right.

#include <digitsum/conversions.hpp>

#include <array>
#include <climits>
#include <iostream>
#include <string>

namespace {

struct ParseCase {
  const char* text;
  int expected;
};

struct FormatCase {
  int value;
  const char* expected;
};

constexpr std::array kParseCases{
    ParseCase{"7", 7},
    ParseCase{"0550", 550},
    ParseCase{"  42abc", 42},
    ParseCase{"-3", -3},
    ParseCase{"", 0},
    ParseCase{"x", 0},
    ParseCase{"2147483647", INT_MAX},
    ParseCase{"-2147483648", INT_MIN},
    // Beyond the range of int the value is clamped.
    ParseCase{"2147483648", INT_MAX},
    ParseCase{"-2147483649", INT_MIN},
    ParseCase{"99999999999999999999", INT_MAX},
};

constexpr std::array kFormatCases{
    FormatCase{0, "0"},
    FormatCase{18, "18"},
    FormatCase{-5, "-5"},
    FormatCase{INT_MAX, "2147483647"},
    FormatCase{INT_MIN, "-2147483648"},
};

}  // namespace

int main() {
  int wrong = 0;
  for (const ParseCase& c : kParseCases) {
    const int got = digitsum::strtoint(c.text);
    if (got != c.expected) {
      std::cerr << "strtoint(\"" << c.text << "\") = " << got << ", expected " << c.expected
                << '\n';
      ++wrong;
    }
  }
  for (const FormatCase& c : kFormatCases) {
    const std::string got = digitsum::inttostr(c.value);
    if (got != c.expected) {
      std::cerr << "inttostr(" << c.value << ") = \"" << got << "\", expected \"" << c.expected
                << "\"\n";
      ++wrong;
    }
    // Each value reads back as itself.
    const int back = digitsum::strtoint(got);
    if (back != c.value) {
      std::cerr << "strtoint(inttostr(" << c.value << ")) = " << back << '\n';
      ++wrong;
    }
  }
  if (wrong != 0) {
    std::cerr << wrong << " wrong values\n";
    return 1;
  }
  std::cout << "consumer: all values right\n";
  return 0;
}
