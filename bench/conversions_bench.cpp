// strtoint and inttostr against the standard library on the same texts.

#include <digitsum/conversions.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace {

const std::array<std::string, 6> kTexts = {"7",      "12345",  "2147483647",
                                           "-21474", "+12345", " \t\n42"};

// std::from_chars takes neither white space nor '+': skip both first, so it
// reads the same texts and does the same work.
int from_chars_like_atoi(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
    ++p;
  }
  if (p != end && *p == '+') {
    ++p;
  }
  int value = 0;
  std::from_chars(p, end, value);
  return value;
}

// Times `convert` on the input the benchmark's argument picks, and labels
// the result with that input.
template <class Input, std::size_t N, class Convert>
void time_on(benchmark::State& state, const std::array<Input, N>& inputs, Convert convert) {
  const Input& input = inputs.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(input));
  }
  if constexpr (std::is_same_v<Input, std::string>) {
    state.SetLabel(input);
  } else {
    state.SetLabel(std::to_string(input));
  }
}

// strtoint takes its text as a std::string by value, so each call copies
// and destroys one, which the library does out of line. This baseline pays
// the same: from_chars behind the same kind of parameter.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param)
__attribute__((noinline)) int from_chars_by_value(std::string text) {
  return from_chars_like_atoi(text);
}

void BM_strtoint(benchmark::State& state) {
  time_on(state, kTexts, [](const std::string& text) { return digitsum::strtoint(text); });
}

void BM_atoi(benchmark::State& state) {
  // NOLINTNEXTLINE(cert-err34-c): the baseline
  time_on(state, kTexts, [](const std::string& text) { return std::atoi(text.c_str()); });
}

void BM_from_chars(benchmark::State& state) { time_on(state, kTexts, from_chars_like_atoi); }

void BM_from_chars_by_value(benchmark::State& state) {
  time_on(state, kTexts, [](const std::string& text) { return from_chars_by_value(text); });
}

BENCHMARK(BM_strtoint)->DenseRange(0, kTexts.size() - 1);
BENCHMARK(BM_atoi)->DenseRange(0, kTexts.size() - 1);
BENCHMARK(BM_from_chars)->DenseRange(0, kTexts.size() - 1);
BENCHMARK(BM_from_chars_by_value)->DenseRange(0, kTexts.size() - 1);

const std::array<int, 5> kValues = {7, 12345, 1818181818, INT_MAX, INT_MIN};

void BM_inttostr(benchmark::State& state) {
  time_on(state, kValues, [](int value) { return digitsum::inttostr(value); });
}

// The same work as inttostr: format, then hand back a std::string.
void BM_to_chars(benchmark::State& state) {
  time_on(state, kValues, [](int value) {
    std::array<char, 12> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
  });
}

void BM_snprintf(benchmark::State& state) {
  time_on(state, kValues, [](int value) {
    std::array<char, 12> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%d", value);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  });
}

BENCHMARK(BM_inttostr)->DenseRange(0, kValues.size() - 1);
BENCHMARK(BM_to_chars)->DenseRange(0, kValues.size() - 1);
BENCHMARK(BM_snprintf)->DenseRange(0, kValues.size() - 1);

}  // namespace
