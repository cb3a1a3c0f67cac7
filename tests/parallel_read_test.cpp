// The reader of large files, with several threads, against a reader in
// order on the same bytes: the tokens, where it stands after them, and the
// error, for files that settle anywhere, fail, shrink or grow anywhere, with
// any number of threads and reads done in any order; what it reads to find
// them; that a slow or stalled reader holds nobody back; and that the
// result comes as soon as the tokens are settled, while reads that are not
// needed still hang.

#include "read/parallel_read.hpp"
#include "read/chunked_read.hpp"
#include "read/read_plan.hpp"
#include "scan/registry.hpp"
#include "support/in_order_reader.hpp"
#include "support/print_summary.hpp"
#include "support/synthetic_file.hpp"
#include "support/test_resources.hpp"
#include "support/virtual_readers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using digitsum::InputTokens;
using digitsum::ReadPlan;
using digitsum::testing_support::digits;
using digitsum::testing_support::Faults;
using digitsum::testing_support::FileView;
using digitsum::testing_support::InOrderResult;
using digitsum::testing_support::junk;
using digitsum::testing_support::Pending;
using digitsum::testing_support::read_with_virtual_readers;
using digitsum::testing_support::same_as;
using digitsum::testing_support::spaces;
using digitsum::testing_support::SyntheticFile;
using digitsum::testing_support::TestCrew;
using digitsum::testing_support::TestMemory;
using digitsum::testing_support::text;
using digitsum::testing_support::VirtualRead;

// Inside a test, Run would name the test's own member function.
using Runs = std::vector<digitsum::testing_support::Run>;

constexpr std::size_t kBlock = 4096;
// Not a whole number of blocks, so that a chunk's last read is short.
constexpr std::uint64_t kChunk = 4 * kBlock + 1000;
// Offsets from the reader's start: the first block is read alone, then
// chunk k starts at border(k).
constexpr std::uint64_t border(std::uint64_t k) { return kBlock + k * kChunk; }
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30U;
// Blocks a reader reads at a time, past the first run.
constexpr std::uint64_t kAtATime = digitsum::ChunkedRead::kBlocksAtATime;
// The window of the small plans, and its ramp.
constexpr std::size_t kWindow = 6;
constexpr std::size_t kRamp = 2;

const digitsum::ByteScanner& scanner() { return digitsum::best_byte_scanner(); }

// As many CPUs as a read may want.
std::size_t many_cpus() noexcept { return 64; }

InOrderResult read_in_order(const Runs& runs, const Faults& faults, std::uint64_t from,
                            std::size_t block = kBlock) {
  return digitsum::testing_support::read_in_order(SyntheticFile(runs, faults), from, block,
                                                  scanner());
}

// The threaded read of `file`, whose measured size is `size`, from `from`.
// Its threads may outlive the call: `crew`, `memory` and `file` must
// outlast them (the crew waits for them as it goes).
InputTokens read_with_threads(const SyntheticFile& file, std::uint64_t from, std::uint64_t size,
                              std::span<char> block, const ReadPlan& plan, TestMemory& memory,
                              TestCrew& crew, digitsum::CpuCount cpus = &many_cpus) {
  return digitsum::read_tokens_at(FileView(file), from, size, block, plan, memory, crew, scanner(),
                                  cpus);
}

struct ReadCase {
  std::string name;
  Runs runs;
  Faults faults{};
  std::uint64_t from = 0;
  // Bytes read in order before the chunks, beyond the first block.
  std::uint64_t alone = 0;
  // Bytes written to the file after its size was measured.
  std::uint64_t grown = 0;
  // Chunks as the program plans them, of 8 MiB, for files far too large
  // to read.
  bool program_plan = false;
  // Chunks of this size instead of kChunk: whole blocks, so that each read
  // of a chunk is one a reader in order makes too.
  std::uint64_t chunk = kChunk;
  // Blocks of this size instead of kBlock, for cases that read gigabytes.
  std::size_t block = kBlock;
  // Read gigabytes: with two thread counts, and in order only.
  bool heavy = false;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The tokens `12` and a digit run, the second's end at `offset` from the
// start.
Runs second_ends_at(std::uint64_t offset) {
  return {text("12"), spaces(offset - 2 - 300), digits(300), spaces(5), junk(12 * kChunk)};
}
// The second token starts at `offset`.
Runs second_starts_at(std::uint64_t offset) {
  return {spaces(offset - 3), text("12 "), digits(2 * kChunk), text(" "), junk(12 * kChunk)};
}
// The first token, a digit run, ends at `offset`.
Runs first_ends_at(std::uint64_t offset) {
  return {spaces(offset - 300), digits(300), spaces(2 * kChunk), text("34 "), junk(12 * kChunk)};
}

std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> cases = {
      // Where the tokens settle.
      {.name = "in_the_first_block", .runs = {text("12 34 "), junk(20 * kChunk)}},
      {.name = "in_chunk_0_alone",
       .runs = {spaces(border(0) + 100), text("12 34 "), junk(20 * kChunk)}},
      {.name = "in_a_middle_chunk_alone",
       .runs = {spaces(border(5) + 100), text("12 34 "), junk(20 * kChunk)}},
      {.name = "in_the_last_chunk",
       .runs = {spaces(border(9) + 100), text("12 34 "), junk(kChunk - 106)}},
      {.name = "at_the_last_byte", .runs = {spaces(border(10) - 6), text("12 34 ")}},
      {.name = "at_the_end_of_the_file", .runs = {spaces(border(7) + 9), text("12 34")}},
      {.name = "never_one_token", .runs = {spaces(border(6) + 77)}},
      {.name = "never_a_second_token",
       .runs = {spaces(border(3)), digits(2 * kChunk + 5), spaces(kChunk)}},
      // Blocks read in order before the chunks.
      {.name = "in_the_blocks_read_alone",
       .runs = {spaces(2 * kBlock + 100), text("12 34 "), junk(20 * kChunk)},
       .alone = 3 * std::uint64_t{kBlock}},
      {.name = "right_after_the_blocks_read_alone",
       .runs = {spaces(3 * kBlock + 2), text("12 34 "), junk(20 * kChunk)},
       .alone = 3 * std::uint64_t{kBlock}},
      {.name = "across_the_end_of_the_blocks_read_alone",
       .runs = {spaces(3 * kBlock - 4), text("12 34 "), junk(20 * kChunk)},
       .alone = 3 * std::uint64_t{kBlock}},
      // Settled by several chunks together.
      {.name = "white_space_between_longer_than_a_chunk",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)}},
      {.name = "second_token_longer_than_a_chunk",
       .runs = {text("12 "), digits(3 * kChunk), text(" "), junk(20 * kChunk)}},
      {.name = "both_tokens_longer_than_a_chunk",
       .runs = {digits(2 * kChunk + 7), spaces(5), digits(2 * kChunk + 3), text(" "),
                junk(20 * kChunk)}},
      {.name = "second_token_at_a_chunk_start", .runs = second_starts_at(border(2))},
      // A failed read before the tokens settle fails; one after them
      // changes nothing.
      {.name = "failure_in_the_first_block",
       .runs = {text("12"), spaces(3 * kChunk), text("34 ")},
       .faults = {.fail_at = 100}},
      {.name = "failure_in_chunk_0",
       .runs = {text("12"), spaces(3 * kChunk), text("34 ")},
       .faults = {.fail_at = border(0) + 9}},
      {.name = "failure_in_a_middle_chunk",
       .runs = {text("12"), spaces(6 * kChunk), text("34 ")},
       .faults = {.fail_at = border(3) + kBlock + 1}},
      {.name = "failure_in_the_last_chunk",
       .runs = {text("12"), spaces(border(8) + 50), text("34")},
       .faults = {.fail_at = border(8) + 20}},
      {.name = "failure_after_the_tokens_in_their_chunk",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = {.fail_at = border(2) + std::uint64_t{2} * kBlock}},
      {.name = "failure_at_the_byte_after_the_tokens",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = {.fail_at = border(2) + 16}},
      {.name = "failure_at_the_byte_that_ends_the_tokens",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = {.fail_at = border(2) + 15}},
      {.name = "failure_after_the_tokens_settled_across_chunks",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .faults = {.fail_at = 3 * kChunk + 3000}},
      {.name = "failure_in_a_later_chunk",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .faults = {.fail_at = border(8) + 3}},
      // A file that shrinks ends where a read first finds its end.
      {.name = "shrinks_to_its_start",
       .runs = {text("12"), spaces(4 * kChunk), text("34 ")},
       .faults = {.end_at = 0}},
      {.name = "shrinks_in_chunk_0",
       .runs = {text("12"), spaces(4 * kChunk), text("34 ")},
       .faults = {.end_at = border(0) + 50}},
      {.name = "shrinks_in_a_middle_chunk",
       .runs = {text("12 "), digits(8 * kChunk), text(" 7")},
       .faults = {.end_at = border(4) + 3}},
      {.name = "shrinks_in_the_last_chunk",
       .runs = {text("12 "), digits(border(9)), text(" 7")},
       .faults = {.end_at = border(9) + 2}},
      // A file that grows is read on past its measured size.
      {.name = "grows_in_the_last_chunk",
       .runs = {text("12 "), digits(border(7)), text(" 7")},
       .grown = kChunk / 2},
      {.name = "grows_by_many_chunks",
       .runs = {text("12"), spaces(border(6)), text("34 ")},
       .grown = 4 * kChunk},
      // Reads that give less than asked.
      {.name = "short_reads_across_white_space",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .faults = {.most_per_read = 1000}},
      {.name = "short_reads_across_a_token",
       .runs = {text("12 "), digits(3 * kChunk), text(" "), junk(20 * kChunk)},
       .faults = {.most_per_read = 777}},
      // Offsets past 4 GiB, where a 32-bit size_t would wrap.
      {.name = "offsets_past_4_gib",
       .runs = {junk(4 * kGiB + 7), text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .from = 4 * kGiB + 7},
      // Tokens that start past 2^31 and end past 2^32 of a file read from
      // its start, in chunks 4 GiB on from the first: a chunk's offset, or
      // the offset of a read, cut to 32 bits reads the wrong bytes.
      {.name = "tokens_from_past_2_gib_to_past_4_gib",
       .runs = {junk((std::uint64_t{1} << 31U) + 5), text("12"),
                spaces((std::uint64_t{1} << 31U) + (16U << 20U)), text("3 "), junk(20 * kChunk)},
       .program_plan = true,
       .block = std::size_t{256} << 10U,
       .heavy = true},
      // A fault anywhere inside a read, with chunks of whole blocks: the
      // same reads fail as in order, so the same tokens or the same error.
      {.name = "fault_inside_a_read_before_the_tokens_settle",
       .runs = {text("12"), spaces(border(3) + 50), text("34 "), junk(10 * kChunk)},
       .faults = {.fail_within = border(2) + 3 * kBlock / 2},
       .chunk = 4 * kBlock},
      {.name = "fault_inside_the_read_where_the_tokens_settle",
       .runs = {text("12"), spaces(3 * kBlock + 100), text("34 "), junk(10 * kChunk)},
       .faults = {.fail_within = 3 * kBlock + 200},
       .chunk = 4 * kBlock},
      {.name = "fault_inside_the_read_after_the_tokens_settle",
       .runs = {text("12"), spaces(3 * kBlock + 100), text("34 "), junk(10 * kChunk)},
       .faults = {.fail_within = 4 * kBlock + 7},
       .chunk = 4 * kBlock},
      // A 1 TiB file: the program's plan, and every thread stops where the
      // tokens settle.
      {.name = "a_tebibyte_settled_by_chunk_0",
       .runs = {text("12"), spaces(6 << 20U), text("34 "), junk(std::uint64_t{1} << 40U)},
       .program_plan = true},
      {.name = "a_tebibyte_settled_in_what_is_read_alone",
       .runs = {text("12"), spaces(3 << 20U), text("34 "), junk(std::uint64_t{1} << 40U)},
       .program_plan = true},
      {.name = "a_tebibyte_settled_in_the_first_block",
       .runs = {text("12 34 "), junk(std::uint64_t{1} << 40U)},
       .program_plan = true},
      {.name = "a_tebibyte_failing_before_the_tokens_settle",
       .runs = {text("12"), spaces(6 << 20U), text("34 "), junk(std::uint64_t{1} << 40U)},
       .faults = {.fail_at = 5 << 20U},
       .program_plan = true},
  };
  // A feature one byte before, at and after the borders of the first
  // block, of a chunk and of a block inside a chunk: a byte dropped,
  // repeated or shifted there moves a token's end or start.
  for (const std::uint64_t at :
       {border(0), border(3), border(3) + kBlock, border(6) + std::uint64_t{2} * kBlock}) {
    for (const auto& [delta, said] : {std::pair{-1, "before"}, {0, "on"}, {1, "after"}}) {
      const std::uint64_t offset = at + static_cast<std::uint64_t>(delta + 1) - 1;
      const std::string where = std::string(said) + "_" + std::to_string(at);
      cases.push_back({.name = "second_ends_" + where, .runs = second_ends_at(offset)});
      cases.push_back({.name = "second_starts_" + where, .runs = second_starts_at(offset)});
      cases.push_back({.name = "first_ends_" + where, .runs = first_ends_at(offset)});
    }
  }
  return cases;
}

// The plan for `threads` threads: small chunks, or the program's own.
ReadPlan plan_for(const ReadCase& c, std::uint64_t measured, std::size_t threads) {
  const std::uint64_t left = measured - c.from;
  if (c.program_plan) {
    ReadPlan plan = digitsum::plan_read(left, c.block, std::max<std::size_t>(threads, 2));
    plan.threads = std::max<std::size_t>(threads, 2);
    return plan;
  }
  return {std::max<std::size_t>(threads, 2), c.chunk, c.alone, kWindow, kRamp};
}

// The most the reader may read, blocks read again aside, to find what a
// reader in order finds after reading `needed` bytes: a window of chunks
// more, and at most twice as much plus the ramp's chunks.
std::uint64_t byte_budget(const ReadPlan& plan, std::uint64_t needed) {
  const std::uint64_t window = plan.window * plan.chunk_size;
  const std::uint64_t ramp = plan.ramp * plan.chunk_size;
  return std::min(needed + window, 2 * needed + ramp);
}

// What the reader read of `file` against its budget: a block is read again
// only for the prefix, which a reader in order reads too, so what is read
// again is bounded by what is needed.
void expect_within_budget(const SyntheticFile& file, const ReadPlan& plan, std::uint64_t needed) {
  EXPECT_LE(file.bytes_read() - file.bytes_read_again(), byte_budget(plan, needed))
      << needed << " bytes needed, " << file.bytes_read_again() << " read again";
  EXPECT_LE(file.bytes_read_again(), needed);
}

// What the reader leaves a reader that goes on after the tokens: the bytes
// of `block` it names are those that follow the tokens in the file, up to
// where that reader takes up the file.
void expect_resumes_after_the_tokens(const InputTokens& got, std::span<const char> block,
                                     const Runs& runs) {
  if (got.error != 0) {
    return;
  }
  ASSERT_LE(got.held_begin, got.held_end);
  ASSERT_LE(got.held_end, block.size());
  ASSERT_EQ(got.resume - got.stop, got.held_end - got.held_begin);
  std::vector<char> follows(got.held_end - got.held_begin);
  const SyntheticFile file(runs);
  for (std::size_t at = 0; at < follows.size();) {
    const digitsum::Transfer read = file.read_at(std::span(follows).subspan(at), got.stop + at);
    ASSERT_NE(read.bytes, 0U);
    at += read.bytes;
  }
  EXPECT_TRUE(std::equal(follows.begin(), follows.end(),
                         block.begin() + static_cast<std::ptrdiff_t>(got.held_begin)));
}

// The order in which the chunks of each window are done, as a permutation
// of n.
struct ChunkOrder {
  const char* name;
  std::vector<std::size_t> (*order)(std::size_t n);
};

std::vector<std::size_t> forward(std::size_t n) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}
std::vector<std::size_t> backward(std::size_t n) {
  std::vector<std::size_t> order = forward(n);
  std::reverse(order.begin(), order.end());
  return order;
}
std::vector<std::size_t> odd_first(std::size_t n) {
  std::vector<std::size_t> order = forward(n);
  std::stable_partition(order.begin(), order.end(), [](std::size_t i) { return i % 2 == 1; });
  return order;
}
template <unsigned Seed>
std::vector<std::size_t> shuffled(std::size_t n) {
  std::vector<std::size_t> order = forward(n);
  std::mt19937 random(Seed);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

constexpr auto kOrders = std::to_array<ChunkOrder>({{"forward", forward},
                                                    {"backward", backward},
                                                    {"odd_first", odd_first},
                                                    {"shuffled_1", shuffled<1>},
                                                    {"shuffled_2", shuffled<2>},
                                                    {"shuffled_3", shuffled<3>}});

// Picks, of the reads in hand, one of the chunk that comes first in
// `order`: the chunks of each window of `window` chunks in the order
// order(window) gives, a chunk's reads in the order of their offsets.
auto chunk_order_pick(const ChunkOrder& order, std::size_t window) {
  std::vector<std::size_t> place(window);
  const std::vector<std::size_t> permutation = order.order(window);
  for (std::size_t i = 0; i < window; ++i) {
    place[permutation[i]] = i;
  }
  return [place, window](std::span<const Pending> in_hand) {
    const auto rank = [&](const Pending& p) {
      return std::pair{
          p.chunk / window * window + place[static_cast<std::size_t>(p.chunk % window)],
          p.claim.at};
    };
    return static_cast<std::size_t>(
        std::min_element(in_hand.begin(), in_hand.end(),
                         [&](const Pending& a, const Pending& b) { return rank(a) < rank(b); }) -
        in_hand.begin());
  };
}

// The thread counts each case is read with; 32 is more than the reader has
// seats for, and is cut to kMaxThreads.
constexpr auto kThreadCounts = std::to_array<std::size_t>({1, 2, 3, 8, 15, 32});
constexpr auto kHeavyThreadCounts = std::to_array<std::size_t>({2, 8});

class ParallelRead : public testing::TestWithParam<ReadCase> {};

// With one thread (two planned, the start of the second refused), that
// thread reads every chunk, in order.
TEST_P(ParallelRead, FindsWhatAReaderInOrderFinds) {
  const ReadCase& c = GetParam();
  Faults faults = c.faults;
  // A reader that never stopped would read the whole tebibyte: past a
  // budget far beyond the byte budget checked below, every read fails, so
  // such a reader ends the test instead of running for hours.
  if (c.program_plan) {
    faults.budget = 16 * kGiB;
  }
  const InOrderResult expected = read_in_order(c.runs, faults, c.from, c.block);
  const std::uint64_t needed = expected.read_to - c.from;
  const std::span<const std::size_t> counts = c.heavy
                                                  ? std::span<const std::size_t>(kHeavyThreadCounts)
                                                  : std::span<const std::size_t>(kThreadCounts);
  for (const std::size_t threads : counts) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const SyntheticFile file(c.runs, faults);
    const std::uint64_t measured = file.length() - c.grown;
    const ReadPlan plan = plan_for(c, measured, threads);
    std::vector<char> block(c.block);
    TestMemory memory;
    TestCrew crew(threads);

    const InputTokens got = read_with_threads(file, c.from, measured, block, plan, memory, crew);
    // Threads may still be inside reads that were not needed: what they
    // read is counted once they have all returned.
    crew.wait_until_finished();

    EXPECT_PRED2(same_as, got, expected);
    expect_resumes_after_the_tokens(got, block, c.runs);
    EXPECT_FALSE(file.overrun()) << file.bytes_read() << " bytes read";
    // Never more threads than planned, nor than the reader has seats for.
    EXPECT_LE(crew.asked(), std::min(plan.threads, digitsum::kMaxThreads));
    expect_within_budget(file, plan, needed);
    // Alone, the one thread takes the chunks in order, and reads no
    // further than the block in which a reader in order stops.
    if (threads == 1) {
      EXPECT_LE(file.farthest(), expected.stop + c.block);
    }
  }
}

// Whatever order the reads are done in, what is joined is what a reader
// in order reads; and in order, nothing is read past the blocks in which
// a reader in order stops but what a reader had in hand, a read of a few
// blocks.
TEST_P(ParallelRead, JoinsChunksDoneInAnyOrderAsReadInOrder) {
  const ReadCase& c = GetParam();
  const InOrderResult expected = read_in_order(c.runs, c.faults, c.from, c.block);
  // Gigabytes are read by FindsWhatAReaderInOrderFinds alone, and a
  // tebibyte's chunks in one order only.
  if (c.heavy) {
    GTEST_SKIP() << "read in order by FindsWhatAReaderInOrderFinds";
  }
  const std::span<const ChunkOrder> orders =
      c.program_plan ? std::span(kOrders).first(1) : std::span(kOrders);
  for (const ChunkOrder& order : orders) {
    SCOPED_TRACE(order.name);
    const SyntheticFile file(c.runs, c.faults);
    const std::uint64_t measured = file.length() - c.grown;
    const ReadPlan plan = plan_for(c, measured, kWindow);
    const VirtualRead read =
        read_with_virtual_readers(FileView(file), c.from, measured, plan, c.block, kWindow,
                                  chunk_order_pick(order, kWindow), scanner());

    EXPECT_FALSE(read.stuck);
    EXPECT_PRED2(same_as, read.tokens, expected);
    if (order.order == forward) {
      EXPECT_LE(file.farthest(), expected.stop + kAtATime * c.block);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelRead, testing::ValuesIn(read_cases()),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                           return param.param.name;
                         });

// The file of most cases below: the tokens settled only by several chunks.
Runs settled_late() {
  return {text("12"), spaces(5 * kChunk + 17), text("34 "), junk(20 * kChunk)};
}

// In order, the lowest offset first: the pick of a reader in order.
std::size_t lowest(std::span<const Pending> in_hand) {
  return static_cast<std::size_t>(
      std::min_element(in_hand.begin(), in_hand.end(),
                       [](const Pending& a, const Pending& b) { return a.claim.at < b.claim.at; }) -
      in_hand.begin());
}

// A reader that takes a chunk and stops after its first read, gone between
// two reads with nothing in hand, holds nobody back: the others take over
// the rest of its chunk from where it stopped, and the result is exact,
// within the budget, with no byte read twice.
TEST(ParallelReadTakeover, AReaderGoneBetweenReadsHoldsNobodyBack) {
  const Runs runs = settled_late();
  const InOrderResult expected = read_in_order(runs, {}, 0);
  for (const std::uint64_t held_chunk : {0U, 1U, 3U}) {
    SCOPED_TRACE("chunk " + std::to_string(held_chunk) + " held");
    const SyntheticFile file(runs);
    const ReadPlan plan{3, kChunk, 0, kWindow, kRamp};
    std::size_t held_reader = digitsum::ChunkedRead::kNobody;
    // The reader of the held chunk's first bytes stops after them.
    const auto holds = [&](const Pending& done) {
      if (done.chunk == held_chunk && done.claim.at == border(held_chunk)) {
        held_reader = done.reader;
      }
      return done.reader == held_reader;
    };
    const VirtualRead read = read_with_virtual_readers(
        FileView(file), 0, file.length(), plan, kBlock, plan.threads, lowest, scanner(), holds);

    EXPECT_FALSE(read.stuck);
    EXPECT_NE(held_reader, digitsum::ChunkedRead::kNobody) << "no reader was held";
    EXPECT_PRED2(same_as, read.tokens, expected);
    expect_within_budget(file, plan, expected.read_to);
    EXPECT_EQ(file.bytes_read_again(), 0U);
  }
}

// A reader that takes the chunk the prefix needs and is then held before
// its next block keeps nobody from settling the tokens: the others take
// that chunk over, reading again the block it holds, and the result is
// exact, within the budget, while its read is still in hand. A reader held
// on any other chunk holds nothing up either.
TEST(ParallelReadTakeover, AReaderHeldOnTheChunkThePrefixNeedsHoldsNobodyBack) {
  const Runs runs = settled_late();
  const InOrderResult expected = read_in_order(runs, {}, 0);
  for (const std::uint64_t held_chunk : {0U, 1U, 3U}) {
    SCOPED_TRACE("chunk " + std::to_string(held_chunk) + " held");
    const SyntheticFile file(runs);
    const ReadPlan plan{3, kChunk, 0, kWindow, kRamp};
    std::size_t held_reader = digitsum::ChunkedRead::kNobody;
    bool held_read_made = false;
    // In order, but the reader of the held chunk, once it has read its
    // first bytes of it, never goes on with its next read.
    const auto pick = [&](std::span<const Pending> in_hand) {
      std::size_t best = in_hand.size();
      for (std::size_t i = 0; i < in_hand.size(); ++i) {
        const Pending& p = in_hand[i];
        if (held_reader == digitsum::ChunkedRead::kNobody && p.chunk == held_chunk &&
            p.claim.at != border(held_chunk)) {
          held_reader = p.reader;
        }
        if (p.reader == held_reader) {
          continue;
        }
        if (best == in_hand.size() || p.claim.at < in_hand[best].claim.at) {
          best = i;
        }
      }
      held_read_made = best == in_hand.size();
      return best == in_hand.size() ? 0 : best;
    };
    const VirtualRead read = read_with_virtual_readers(FileView(file), 0, file.length(), plan,
                                                       kBlock, plan.threads, pick, scanner());

    EXPECT_FALSE(read.stuck);
    EXPECT_NE(held_reader, digitsum::ChunkedRead::kNobody);
    EXPECT_FALSE(held_read_made) << "the held reader's read was needed";
    EXPECT_PRED2(same_as, read.tokens, expected);
    expect_within_budget(file, plan, expected.read_to);
  }
}

// A read that the prefix needs and that never comes back, its reader gone
// for good, is read again by another reader: the read ends all the same.
TEST(ParallelReadTakeover, AReadThatNeverComesBackIsReadAgain) {
  const Runs runs = settled_late();
  const InOrderResult expected = read_in_order(runs, {}, 0);
  for (const std::uint64_t lost : {border(0), border(2), border(5), border(7)}) {
    SCOPED_TRACE("the read at " + std::to_string(lost) + " lost");
    const SyntheticFile file(runs);
    const ReadPlan plan{4, kChunk, 0, kWindow, kRamp};
    bool lost_once = false;
    // In order, but the first read at `lost` is given up.
    const auto pick = [&](std::span<const Pending> in_hand) {
      for (std::size_t i = 0; i < in_hand.size(); ++i) {
        if (in_hand[i].claim.at == lost && !lost_once) {
          lost_once = true;
          return in_hand.size() + i;
        }
      }
      return lowest(in_hand);
    };
    const VirtualRead read = read_with_virtual_readers(FileView(file), 0, file.length(), plan,
                                                       kBlock, plan.threads, pick, scanner());
    EXPECT_TRUE(lost_once);
    EXPECT_FALSE(read.stuck);
    EXPECT_PRED2(same_as, read.tokens, expected);
  }
}

// A read taken over is read again only where a reader in order reads
// too, and its bytes are in no more than one other reader's hands, however
// slow that one is: here chunk 1's first read, of four blocks, is lost.
// Where the tokens settle in its first block, that block is all that is
// read again; where they settle further on, one reader goes on through
// the lost read's bytes.
TEST(ParallelReadTakeover, ALostReadIsReadAgainOnlyWhereAReaderInOrderReads) {
  struct Case {
    std::uint64_t settle_at;
    std::uint64_t again_to;  // 0: past the lost read
  };
  for (const Case c : {Case{border(1) + 10, border(1) + kBlock}, Case{border(3) + 10, 0}}) {
    SCOPED_TRACE("tokens settled at " + std::to_string(c.settle_at));
    const Runs runs = {text("12"), spaces(c.settle_at), text("34 "), junk(20 * kChunk)};
    const InOrderResult expected = read_in_order(runs, {}, 0);
    const SyntheticFile file(runs);
    const ReadPlan plan{3, kChunk, 0, kWindow, kRamp};
    std::optional<Pending> lost;
    std::uint64_t again_to = 0;
    std::set<std::size_t> others;
    // In order, but the first read at border(1) never comes back, and the
    // reads of its bytes again past their first block come last, so that
    // the others go on meanwhile; those reads reach again_to, by the
    // readers `others`.
    const auto pick = [&](std::span<const Pending> in_hand) {
      std::size_t best = in_hand.size();
      for (std::size_t i = 0; i < in_hand.size(); ++i) {
        const Pending& p = in_hand[i];
        if (!lost && p.claim.at == border(1)) {
          lost = p;
          return in_hand.size() + i;
        }
        const bool again = lost && p.claim.at < lost->claim.at + lost->claim.size &&
                           p.claim.at + p.claim.size > lost->claim.at;
        if (again) {
          again_to = std::max(again_to, p.claim.at + p.claim.size);
          others.insert(p.reader);
        }
        if ((!again || p.claim.at == lost->claim.at) &&
            (best == in_hand.size() || p.claim.at < in_hand[best].claim.at)) {
          best = i;
        }
      }
      return best == in_hand.size() ? lowest(in_hand) : best;
    };
    const VirtualRead read = read_with_virtual_readers(FileView(file), 0, file.length(), plan,
                                                       kBlock, plan.threads, pick, scanner());

    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->claim.size, kAtATime * kBlock) << "the lost read was not of four blocks";
    EXPECT_FALSE(read.stuck);
    EXPECT_PRED2(same_as, read.tokens, expected);
    EXPECT_EQ(others.size(), 1U) << "readers of the lost read's bytes besides its own";
    if (c.again_to != 0) {
      EXPECT_EQ(again_to, c.again_to);
    }
  }
}

// The result comes as soon as the tokens are settled, while a read past
// them, taken by a thread before they settled, has not come back and does
// not until the test ends: whether in the chunk right after the one that
// settles or deep in the window.
TEST(ParallelReadSettled, TheResultDoesNotWaitForAReadPastTheTokens) {
  const Runs runs = {spaces(border(1) + 100), text("12 34 "), junk(20 * kChunk)};
  const InOrderResult expected = read_in_order(runs, {}, 0);
  for (const std::uint64_t chunk : {2U, 3U}) {
    SCOPED_TRACE("a read of chunk " + std::to_string(chunk) + " stalled");
    SyntheticFile file(runs);
    // The read where the tokens settle, and its reading again, wait until
    // the stalled read has started.
    const std::size_t settling = file.stall_at(border(1) + 100, 2);
    const std::size_t past = file.stall_at(border(chunk) + 10);
    const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    std::atomic<bool> returned{false};
    InputTokens got;
    std::thread reader([&] {
      got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);
      returned = true;
    });
    while (file.stalled(past) == 0 || file.stalled(settling) == 0) {
      std::this_thread::yield();
    }
    file.release(settling);
    reader.join();

    EXPECT_TRUE(returned);
    EXPECT_EQ(file.stalled(past), 1U) << "the stalled read came back";
    EXPECT_PRED2(same_as, got, expected);
    file.release();
    crew.wait_until_finished();
  }
}

// A file that shrinks after chunks past its new end were read whole: what
// is joined ends where the file first ended, as if it had been that short
// all along.
TEST(ParallelReadFaults, AFileThatShrinksEndsWhereItFirstEnded) {
  // Eight whole chunks after the first block.
  const Runs runs = {text("12 "), digits(8 * kChunk + kBlock - 5), text(" 7")};
  constexpr std::uint64_t kChunks = 8;
  constexpr std::uint64_t kReadsPerChunk = digitsum::divide_up(kChunk, kBlock);
  constexpr std::uint64_t kShrunkChunk = 4;
  Faults faults;
  faults.end_at = border(kShrunkChunk) + 3;
  // Backwards, the chunks after the one it shrinks into are read first.
  faults.end_from_call = 1 + (kChunks - 1 - kShrunkChunk) * kReadsPerChunk + 1;
  const SyntheticFile file(runs, faults);
  const ReadPlan plan{kChunks, kChunk, 0, 2 * kChunks, 2 * kChunks};
  const VirtualRead read =
      read_with_virtual_readers(FileView(file), 0, file.length(), plan, kBlock, kChunks,
                                chunk_order_pick(kOrders[1], kChunks), scanner());

  EXPECT_GT(file.farthest(), faults.end_at + kChunk);
  EXPECT_PRED2(same_as, read.tokens, read_in_order(runs, {.end_at = faults.end_at}, 0));
}

// A chunk done before those ahead of it that settles the tokens on its own,
// or whose read fails or finds the file's end, is the last one needed: of
// the chunks after it, nothing is read but the first blocks, which each of
// their readers had in hand (besides the blocks the prefix needs, which
// idle readers read again), and what is joined is what a reader in order
// reads.
TEST(ParallelReadFaults, AChunkThatFinishesTheReadLeavesTheChunksAfterItUnread) {
  static constexpr std::size_t kChunks = 6;
  static constexpr std::size_t kLast = 2;  // the chunk that finishes the read
  const Runs settling = {spaces(border(kLast) + 100), text("12 34 "), junk(kChunks * kChunk)};
  const Runs unsettled = {text("12 "), digits(kChunks * kChunk + kBlock)};
  struct Case {
    const char* name;
    const Runs& runs;
    Faults faults;
  };
  const auto cases = std::to_array<Case>({{"settles alone", settling, {}},
                                          {"read fails", unsettled, {.fail_at = border(kLast) + 7}},
                                          {"file ends", unsettled, {.end_at = border(kLast) + 7}}});
  // That chunk first, then those after it, then those before it.
  const ChunkOrder order = {"finishing first", [](std::size_t chunks) {
                              EXPECT_EQ(chunks, kChunks);
                              return std::vector<std::size_t>{kLast,       kLast + 1, kLast + 2,
                                                              kChunks - 1, 0,         1};
                            }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntheticFile file(c.runs, c.faults);
    const ReadPlan plan{kChunks, kChunk, 0, kChunks, kChunks};
    const VirtualRead read =
        read_with_virtual_readers(FileView(file), 0, border(kChunks), plan, kBlock, kChunks,
                                  chunk_order_pick(order, kChunks), scanner());

    EXPECT_FALSE(read.stuck);
    EXPECT_LE(file.farthest(), border(kChunks - 1) + kAtATime * kBlock);
    EXPECT_LE(file.bytes_read() - file.bytes_read_again(),
              border(kLast + 1) + (kChunks - kLast - 1) * kAtATime * kBlock);
    EXPECT_PRED2(same_as, read.tokens, read_in_order(c.runs, c.faults, 0));
  }
}

// Tokens that settle in a block read in order leave that block with the
// bytes after them, and the file to be taken up where a reader in order
// takes it up, past that block; no thread is started.
TEST(ParallelReadResources, TokensSettledInOrderLeaveTheBlockAsAReaderInOrderDoes) {
  for (const std::uint64_t at :
       {std::uint64_t{10}, std::uint64_t{kBlock} + 7, 2 * std::uint64_t{kBlock} + 100}) {
    const Runs runs = {spaces(at), text("12 34 7 "), junk(20 * kChunk)};
    const SyntheticFile file(runs);
    const ReadPlan plan{8, kChunk, 3 * std::uint64_t{kBlock}, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const InputTokens got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);

    const InOrderResult expected = read_in_order(runs, {}, 0);
    EXPECT_PRED2(same_as, got, expected);
    EXPECT_EQ(got.resume, expected.read_to) << at;
    EXPECT_EQ(got.held_end - got.held_begin, expected.held) << at;
    expect_resumes_after_the_tokens(got, block, runs);
    EXPECT_EQ(crew.asked(), 0U) << at;
  }
}

// Memory for fewer threads than planned means fewer threads; for fewer
// than two, the file is read in order. Either way the tokens are the same.
TEST(ParallelReadResources, MemoryRefusedMeansFewerThreadsOrNone) {
  const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
  const auto room_for = [](std::size_t threads) {
    return digitsum::workspace_size<FileView, TestCrew>(threads, kBlock);
  };
  struct Room {
    std::size_t bytes;
    std::size_t most_starts;
  };
  for (const Room room : {Room{0, 0}, Room{room_for(2) - 1, 0}, Room{room_for(2), 2},
                          Room{room_for(3) + 5, 3}, Room{room_for(8), 8}}) {
    const SyntheticFile file(settled_late());
    std::vector<char> block(kBlock);
    TestMemory memory(room.bytes);
    TestCrew crew;
    const InputTokens got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);
    EXPECT_PRED2(same_as, got, read_in_order(settled_late(), {}, 0));
    EXPECT_LE(crew.asked(), room.most_starts) << room.bytes << " bytes";
  }
}

// Threads the system refuses mean fewer threads.
TEST(ParallelReadResources, ThreadsRefusedMeanFewerThreads) {
  for (const std::size_t allowed : {0U, 1U, 2U, 5U}) {
    const SyntheticFile file(settled_late());
    const ReadPlan plan{15, kChunk, 0, 30, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew(allowed);
    const InputTokens got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);
    EXPECT_PRED2(same_as, got, read_in_order(settled_late(), {}, 0));
    EXPECT_EQ(crew.started(), std::min(allowed, crew.asked())) << allowed << " allowed";
  }
}

// A read that fails, whichever it is and whatever thread makes it, either
// fails the whole read or falls where the tokens are already settled and
// changes nothing.
TEST(ParallelReadFaults, AnyReadFailingGivesTheErrorOrTheTokens) {
  const InOrderResult sound = read_in_order(settled_late(), {}, 0);
  for (std::uint64_t call = 1; call <= 40; ++call) {
    const SyntheticFile file(settled_late(), {.fail_on_call = call, .error = EACCES});
    const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const InputTokens got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);
    if (got.error != 0) {
      EXPECT_EQ(got.error, EACCES) << "call " << call;
    } else {
      EXPECT_PRED2(same_as, got, sound) << "call " << call;
    }
  }
}

// A read that stalls, read again by another thread and stalled there too,
// holds every other thread within the window of the chunk it is in: once
// both wait and every other thread waits for a read, no read has reached
// past the window, and every chunk within it has been read. Released, the
// read finds what a reader in order finds.
TEST(ParallelReadWindow, AStalledReadHoldsTheOthersWithinTheWindow) {
  // Chunk k is the first not joined while it stalls, so the window ends at
  // k + min(window, ramp + k), with the window cut to two chunks for each
  // thread that reads.
  struct Case {
    std::uint64_t stalled;
    ReadPlan plan;
    std::size_t threads;  // those the memory has room for
    std::uint64_t window_end;
  };
  const ReadPlan small{8, kChunk, 0, kWindow, kRamp};
  const ReadPlan wide{8, kChunk, 0, 16, 16};
  const auto cases = std::to_array<Case>({
      {0, small, 8, 0 + std::min<std::uint64_t>(kWindow, kRamp + 0)},
      {3, small, 8, 3 + std::min<std::uint64_t>(kWindow, kRamp + 3)},
      {9, small, 8, 9 + std::min<std::uint64_t>(kWindow, kRamp + 9)},
      // Memory for three threads only: a window of six.
      {0, wide, 3, 6},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE("chunk " + std::to_string(c.stalled) + " stalled, " + std::to_string(c.threads) +
                 " threads");
    const Runs runs = {text("12"), spaces(30 * kChunk), text("34 "), junk(kChunk)};
    SyntheticFile file(runs);
    file.stall_at(border(c.stalled) + kBlock + 10, 2);
    std::vector<char> block(kBlock);
    TestMemory memory(digitsum::workspace_size<FileView, TestCrew>(c.threads, kBlock));
    TestCrew crew;
    InputTokens got;
    std::thread reader(
        [&] { got = read_with_threads(file, 0, file.length(), block, c.plan, memory, crew); });
    // Still: the stalled reads wait, every other thread (and the caller)
    // waits on the lock's signals.
    while (crew.started() != c.threads || file.stalled() + crew.waiting() != crew.started() + 1) {
      std::this_thread::yield();
    }
    const std::uint64_t farthest = file.farthest();
    file.release();
    reader.join();
    crew.wait_until_finished();

    EXPECT_LE(farthest, border(c.window_end)) << "a read reached past the window";
    EXPECT_GT(farthest, border(c.window_end - 1)) << "the window's last chunk was not read";
    EXPECT_PRED2(same_as, got, read_in_order(runs, {}, 0));
  }
}

// A plan of more threads than the reader has seats for starts no more than
// it has seats, and reads the same tokens.
TEST(ParallelReadResources, APlanOfMoreThreadsThanSeatsIsCut) {
  const SyntheticFile file(settled_late());
  const ReadPlan plan{digitsum::kMaxThreads + 24, kChunk, 0, 4 * digitsum::kMaxWindow, kRamp};
  std::vector<char> block(kBlock);
  TestMemory memory;
  TestCrew crew;
  const InputTokens got = read_with_threads(file, 0, file.length(), block, plan, memory, crew);
  EXPECT_PRED2(same_as, got, read_in_order(settled_late(), {}, 0));
  EXPECT_LE(crew.asked(), digitsum::kMaxThreads);
}

// The CPUs are counted only once the threads are about to start, and bound
// them: none where the tokens settle in what is read alone, no more threads
// than the CPUs counted, and none on one CPU.
std::atomic<int> cpus_counted{0};
std::atomic<std::size_t> cpus_to_count{0};
std::size_t count_cpus() noexcept {
  cpus_counted.fetch_add(1);
  return cpus_to_count.load();
}

TEST(ParallelReadResources, TheCpusBoundTheThreadsOnceTheyAreAboutToStart) {
  struct Case {
    Runs runs;
    std::size_t cpus;
    int counted;
    std::size_t most_starts;
  };
  const Runs early = {spaces(100), text("12 34 "), junk(20 * kChunk)};
  for (const Case& c : {Case{early, 8, 0, 0}, Case{settled_late(), 1, 1, 0},
                        Case{settled_late(), 3, 1, 3}, Case{settled_late(), 64, 1, 8}}) {
    cpus_counted = 0;
    cpus_to_count = c.cpus;
    const SyntheticFile file(c.runs);
    const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const InputTokens got =
        read_with_threads(file, 0, file.length(), block, plan, memory, crew, &count_cpus);
    EXPECT_PRED2(same_as, got, read_in_order(c.runs, {}, 0));
    EXPECT_EQ(cpus_counted.load(), c.counted) << c.cpus << " CPUs";
    EXPECT_LE(crew.asked(), c.most_starts) << c.cpus << " CPUs";
    EXPECT_EQ(crew.asked() != 0, c.most_starts != 0) << c.cpus << " CPUs";
  }
}

}  // namespace
