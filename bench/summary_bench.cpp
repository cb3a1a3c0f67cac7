// The hot units: each byte scanner on a block of the kind it skips, and the
// value of two summaries.

#include "core/digit_sum.hpp"
#include "core/token_summary.hpp"
#include "scan/registry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10U;

std::string random_bytes(std::size_t size, std::string_view alphabet) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(size, '\0');
  std::generate(text.begin(), text.end(), [&] { return alphabet[pick(rng)]; });
  return text;
}

// One 64 KiB block of bytes that the search passes over entirely: the cost
// of a block inside a long token or a long run of white space.
template <digitsum::ByteFinder digitsum::ByteScanner::*Find>
void BM_scan(benchmark::State& state, const digitsum::ByteScanner* scanner,
             std::string_view alphabet) {
  if (!scanner->supported()) {
    state.SkipWithError("not supported by this processor");
    return;
  }
  const std::string block = random_bytes(kBlock, alphabet);
  const char* first = block.data();
  for (auto _ : state) {
    benchmark::DoNotOptimize((scanner->*Find)(first, first + block.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
}

// Runs of every length from 1 to 127 bytes, one after another, each
// searched to its end: short tokens and short runs of white space, where
// what a search does after its last whole step is most of the work.
constexpr std::size_t kLongestRun = 127;

template <digitsum::ByteFinder digitsum::ByteScanner::*Find>
void BM_scan_runs(benchmark::State& state, const digitsum::ByteScanner* scanner,
                  std::string_view alphabet) {
  if (!scanner->supported()) {
    state.SkipWithError("not supported by this processor");
    return;
  }
  const std::string block = random_bytes(kLongestRun * (kLongestRun + 1) / 2, alphabet);
  for (auto _ : state) {
    const char* first = block.data();
    for (std::size_t length = 1; length <= kLongestRun; ++length) {
      benchmark::DoNotOptimize((scanner->*Find)(first, first + length));
      first += length;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
}

void register_scans() {
  for (const digitsum::ByteScanner* scanner : digitsum::byte_scanners()) {
    const std::string name(scanner->name);
    benchmark::RegisterBenchmark(("BM_scan/find_space/random digits/" + name).c_str(),
                                 BM_scan<&digitsum::ByteScanner::find_space>, scanner,
                                 "0123456789");
    benchmark::RegisterBenchmark(("BM_scan/find_space_or_nonzero_digit/all '0'/" + name).c_str(),
                                 BM_scan<&digitsum::ByteScanner::find_space_or_nonzero_digit>,
                                 scanner, "0");
    benchmark::RegisterBenchmark(("BM_scan/find_not_space/mixed white space/" + name).c_str(),
                                 BM_scan<&digitsum::ByteScanner::find_not_space>, scanner,
                                 " \t\n\v\f\r");
    benchmark::RegisterBenchmark(("BM_scan/find_not_digit/random digits/" + name).c_str(),
                                 BM_scan<&digitsum::ByteScanner::find_not_digit>, scanner,
                                 "0123456789");
    benchmark::RegisterBenchmark(("BM_scan/find_ctrl_z/random digits/" + name).c_str(),
                                 BM_scan<&digitsum::ByteScanner::find_ctrl_z>, scanner,
                                 "0123456789");
    benchmark::RegisterBenchmark(("BM_scan/find_space/digits, runs of 1 to 127/" + name).c_str(),
                                 BM_scan_runs<&digitsum::ByteScanner::find_space>, scanner,
                                 "0123456789");
    benchmark::RegisterBenchmark(
        ("BM_scan/find_not_space/white space, runs of 1 to 127/" + name).c_str(),
        BM_scan_runs<&digitsum::ByteScanner::find_not_space>, scanner, " \t\n\v\f\r");
  }
}

const bool kRegistered = (register_scans(), true);

// cppcheck-suppress constParameterCallback
void BM_digit_sum(benchmark::State& state) {
  digitsum::TokenSummary first;
  static_cast<void>(digitsum::append(first, "99999", *digitsum::byte_scanners().front()));
  const digitsum::TokenSummary second = first;
  for (auto _ : state) {
    benchmark::DoNotOptimize(digitsum::digit_sum(first, second));
  }
}
BENCHMARK(BM_digit_sum);

}  // namespace
