#ifndef DIGITSUM_TESTS_REFERENCE_HPP
#define DIGITSUM_TESTS_REFERENCE_HPP

// The printed value computed the slow, literal way: build the whole result
// text pass by pass, then read it without its final '0'. Independent of the
// program's own code, for comparison in tests and fuzzers.

#include "core/printed_value.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace digitsum::reference {

inline int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

inline int digit_sum(std::string first, std::string second) {
  if (second.size() > first.size()) {
    std::swap(first, second);
  }
  const std::string& longer = first;
  const std::string& shorter = second;
  const auto n = static_cast<long long>(longer.size());
  const auto m = static_cast<long long>(shorter.size());
  std::string text;
  for (long long k = n; k >= 0; --k) {
    const int from_shorter = k < m ? digit(shorter[static_cast<std::size_t>(k)]) : 0;
    const long long p = m - 1 - k;
    const int from_longer = p >= 0 ? digit(longer[static_cast<std::size_t>(p)]) : 0;
    text.insert(0, std::to_string(from_shorter + from_longer));
  }
  text.pop_back();  // the final '0': dividing by ten
  const auto lead = text.find_first_not_of('0');
  if (lead == std::string::npos) {
    return 0;
  }
  const std::string digits = text.substr(lead);
  // Past 18 digits long long could overflow, and the value never fits.
  if (digits.size() > 18) {
    return kMaxValue;
  }
  const long long value = std::stoll(digits);
  return value > kMaxValue ? kMaxValue : static_cast<int>(value);
}

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first `count` white-space separated tokens of `input`; missing ones
// are empty.
inline std::vector<std::string> tokens(std::string_view input, std::size_t count) {
  std::vector<std::string> out(count);
  std::size_t i = 0;
  for (std::string& token : out) {
    while (i < input.size() && is_space(input[i])) {
      ++i;
    }
    while (i < input.size() && !is_space(input[i])) {
      token += input[i++];
    }
  }
  return out;
}

// Where a reader stands after the first `count` tokens of `input`: the
// offset of the white-space byte right after the last of them, or
// input.size() when the input ends first.
inline std::size_t tokens_end(std::string_view input, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t token = 0; token < count; ++token) {
    while (i < input.size() && is_space(input[i])) {
      ++i;
    }
    while (i < input.size() && !is_space(input[i])) {
      ++i;
    }
  }
  return i;
}

// What an integer extraction leaves for a later read: the third token after
// white space, an optional sign and digits are taken.
inline std::string after_integer(std::string_view input) {
  std::size_t i = 0;
  for (int token = 0; token < 2; ++token) {
    while (i < input.size() && is_space(input[i])) {
      ++i;
    }
    while (i < input.size() && !is_space(input[i])) {
      ++i;
    }
  }
  while (i < input.size() && is_space(input[i])) {
    ++i;
  }
  if (i < input.size() && (input[i] == '+' || input[i] == '-')) {
    ++i;
  }
  while (i < input.size() && input[i] >= '0' && input[i] <= '9') {
    ++i;
  }
  return tokens(input.substr(i), 1)[0];
}

}  // namespace digitsum::reference

#endif  // DIGITSUM_TESTS_REFERENCE_HPP
