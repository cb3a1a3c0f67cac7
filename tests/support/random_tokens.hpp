#ifndef DIGITSUM_TESTS_RANDOM_TOKENS_HPP
#define DIGITSUM_TESTS_RANDOM_TOKENS_HPP

// Random tokens shaped to reach the interesting cases: mostly '0', with
// non-zero digits either sprinkled anywhere or packed near the ends, where
// they decide whether the value still fits in 32 bits.

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace digitsum::testing_support {

class TokenGenerator {
 public:
  explicit TokenGenerator(std::uint64_t seed) : rng_(seed) {}

  // One token of up to `max_length` bytes.
  std::string token(std::size_t max_length) { return token_of_length(pick(0, max_length)); }

  // Up to `max_parts` tokens, each after a run of up to `max_run` bytes of
  // C-locale white space: one in four a number below 1000, the others of
  // up to `max_length` bytes.
  std::string spaced_tokens(std::size_t max_parts, std::size_t max_run, std::size_t max_length) {
    static constexpr std::string_view kSpaces = " \t\n\v\f\r";
    std::string text;
    for (std::size_t parts = pick(0, max_parts); parts > 0; --parts) {
      for (std::size_t run = pick(0, max_run); run > 0; --run) {
        text += kSpaces[pick(0, kSpaces.size() - 1)];
      }
      text += pick(0, 3) == 0 ? std::to_string(pick(0, 999)) : token(max_length);
    }
    return text;
  }

  // Two tokens of up to `max_length` bytes, shaped for the cases where the
  // value may still fit: lengths that mostly differ by less than ten, and
  // non-zero bytes mostly where they meet, the shorter token's last ten and
  // the longer token's first ten.
  std::pair<std::string, std::string> pair(std::size_t max_length) {
    const std::size_t first_length = pick(0, max_length);
    std::size_t second_length = pick(0, max_length);
    if (pick(0, 7) != 0) {
      const std::size_t low = first_length > 11 ? first_length - 11 : 0;
      second_length = std::min(max_length, pick(low, first_length + 11));
    }
    std::pair<std::string, std::string> tokens{std::string(first_length, '0'),
                                               std::string(second_length, '0')};
    const bool second_longer = second_length > first_length;
    std::string& longer = second_longer ? tokens.second : tokens.first;
    std::string& shorter = second_longer ? tokens.first : tokens.second;
    sprinkle(longer, 0, pick(0, 10));
    sprinkle(shorter, shorter.size() - std::min(shorter.size(), pick(0, 10)), shorter.size());
    // Now and then a stray digit anywhere, which mostly pushes the value out
    // of range.
    for (std::string* target : {&longer, &shorter}) {
      if (!target->empty() && pick(0, 9) == 0) {
        (*target)[pick(0, target->size() - 1)] = other_byte();
      }
    }
    return tokens;
  }

 private:
  void sprinkle(std::string& token, std::size_t from, std::size_t to) {
    const std::size_t odds = pick(1, 6);
    for (std::size_t i = from; i < std::min(to, token.size()); ++i) {
      if (pick(0, odds) == 0) {
        token[i] = other_byte();
      }
    }
  }

  std::string token_of_length(std::size_t length) {
    std::string text(length, '0');
    // Non-zero bytes go mostly within `edge` of either end, where they meet
    // the other token's first or last ten; elsewhere they are rare.
    const std::size_t edge = pick(0, 12);
    const std::size_t edge_odds = pick(2, 12);
    const std::size_t density = pick(0, 7) < 5 ? 0 : pick(1, 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool near_end = i < edge || i + edge >= text.size();
      const std::size_t odds = near_end ? edge_odds : (density == 0 ? 0 : 40 / density);
      if (odds != 0 && pick(0, odds) == 0) {
        text[i] = other_byte();
      }
    }
    return text;
  }

  std::size_t pick(std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_);
  }

  char other_byte() {
    static constexpr std::array<char, 8> kNonDigits = {'a',  'Z',    '-',    '+',
                                                       '\0', '\x7f', '\xb9', '\xff'};
    if (pick(0, 5) == 0) {
      return kNonDigits.at(pick(0, kNonDigits.size() - 1));
    }
    return static_cast<char>('0' + pick(1, 9));
  }

  std::mt19937_64 rng_;
};

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_RANDOM_TOKENS_HPP
