// strtoint and inttostr against the standard library on the same texts.

#include "conversions.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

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

void BM_strtoint(benchmark::State& state) {
  const std::string& text = kTexts.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(digitsum::strtoint(text));
  }
  state.SetLabel(text);
}

void BM_atoi(benchmark::State& state) {
  const std::string& text = kTexts.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::atoi(text.c_str()));  // NOLINT(cert-err34-c): the baseline
  }
  state.SetLabel(text);
}

void BM_from_chars(benchmark::State& state) {
  const std::string& text = kTexts.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(from_chars_like_atoi(text));
  }
  state.SetLabel(text);
}

BENCHMARK(BM_strtoint)->DenseRange(0, kTexts.size() - 1);
BENCHMARK(BM_atoi)->DenseRange(0, kTexts.size() - 1);
// strtoint takes its text as a std::string by value, so each call copies
// and destroys one, which the library does out of line. This baseline pays
// the same: from_chars behind the same kind of parameter.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param)
__attribute__((noinline)) int from_chars_by_value(std::string text) {
  return from_chars_like_atoi(text);
}

void BM_from_chars_by_value(benchmark::State& state) {
  const std::string& text = kTexts.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(from_chars_by_value(text));
  }
  state.SetLabel(text);
}

BENCHMARK(BM_from_chars)->DenseRange(0, kTexts.size() - 1);
BENCHMARK(BM_from_chars_by_value)->DenseRange(0, kTexts.size() - 1);

const std::array<int, 5> kValues = {7, 12345, 1818181818, INT_MAX, INT_MIN};

void BM_inttostr(benchmark::State& state) {
  const int value = kValues.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(digitsum::inttostr(value));
  }
  state.SetLabel(std::to_string(value));
}

// The same work as inttostr: format, then hand back a std::string.
void BM_to_chars(benchmark::State& state) {
  const int value = kValues.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::array<char, 12> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    benchmark::DoNotOptimize(std::string(buffer.data(), result.ptr));
  }
  state.SetLabel(std::to_string(value));
}

void BM_snprintf(benchmark::State& state) {
  const int value = kValues.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::array<char, 12> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%d", value);
    benchmark::DoNotOptimize(std::string(buffer.data(), static_cast<std::size_t>(length)));
  }
  state.SetLabel(std::to_string(value));
}

BENCHMARK(BM_inttostr)->DenseRange(0, kValues.size() - 1);
BENCHMARK(BM_to_chars)->DenseRange(0, kValues.size() - 1);
BENCHMARK(BM_snprintf)->DenseRange(0, kValues.size() - 1);

}  // namespace
