// The hot unit: summarising token bytes block by block, and the value of two
// summaries.

#include "digit_sum.hpp"
#include "token_summary.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10U;

std::string random_digits(std::size_t size) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> digit('0', '9');
  std::string text(size, '0');
  std::generate(text.begin(), text.end(), [&] { return static_cast<char>(digit(rng)); });
  return text;
}

// One 64 KiB block inside a long token, with the first non-zero digit beyond
// position 10 already known (random digits) or never found (all zeros).
void BM_append_block(benchmark::State& state) {
  const bool zeros = state.range(0) == 1;
  const std::string block = zeros ? std::string(kBlock, '0') : random_digits(kBlock);
  digitsum::TokenSummary token = digitsum::summarize(zeros ? "0000000000" : "0000000000 1");
  for (auto _ : state) {
    benchmark::DoNotOptimize(digitsum::append(token, block));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
  state.SetLabel(zeros ? "all '0'" : "random digits");
}
BENCHMARK(BM_append_block)->Arg(0)->Arg(1);

// cppcheck-suppress constParameterCallback
void BM_digit_sum(benchmark::State& state) {
  const digitsum::TokenSummary first = digitsum::summarize("99999");
  const digitsum::TokenSummary second = digitsum::summarize("99999");
  for (auto _ : state) {
    benchmark::DoNotOptimize(digitsum::digit_sum(first, second));
  }
}
BENCHMARK(BM_digit_sum);

}  // namespace
