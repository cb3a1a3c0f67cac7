// The reader of large files, with several threads, against a reader in
// order on the same bytes: the tokens, where it stands after them, and the
// error, for files that settle anywhere, fail, shrink or grow anywhere, with
// any number of threads; and what it reads to find them, and how far ahead
// its threads read while one of them waits on a stalled read.

#include "read/parallel_read.hpp"
#include "read/read_plan.hpp"
#include "scan/registry.hpp"
#include "support/in_order_reader.hpp"
#include "support/print_summary.hpp"
#include "support/read_in_chunk_order.hpp"
#include "support/synthetic_file.hpp"
#include "support/test_resources.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using digitsum::FileTokens;
using digitsum::ReadPlan;
using digitsum::ReadPrefix;
using digitsum::testing_support::digits;
using digitsum::testing_support::Faults;
using digitsum::testing_support::InOrderResult;
using digitsum::testing_support::junk;
using digitsum::testing_support::read_in_chunk_order;
using digitsum::testing_support::Run;
using digitsum::testing_support::spaces;
using digitsum::testing_support::SyntheticFile;
using digitsum::testing_support::TestCrew;
using digitsum::testing_support::TestMemory;
using digitsum::testing_support::text;

constexpr std::size_t kBlock = 4096;
// Not a whole number of blocks, so that a chunk's last read is short.
constexpr std::uint64_t kChunk = 4 * kBlock + 1000;
// Offsets from the reader's start: the first block is read alone, then
// chunk k starts at border(k).
constexpr std::uint64_t border(std::uint64_t k) { return kBlock + k * kChunk; }
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30U;
// The window of the small plans, and its ramp.
constexpr std::size_t kWindow = 6;
constexpr std::size_t kRamp = 2;

const digitsum::ByteScanner& scanner() { return digitsum::best_byte_scanner(); }

InOrderResult read_in_order(const std::vector<Run>& runs, const Faults& faults, std::uint64_t from,
                            std::size_t block = kBlock) {
  return digitsum::testing_support::read_in_order(SyntheticFile(runs, faults), from, block,
                                                  scanner());
}

// Both readers agree: on the error, and without one, on the tokens and
// where they stand.
void expect_same(const FileTokens& got, const InOrderResult& expected) {
  EXPECT_EQ(got.error, expected.error);
  if (expected.error == 0) {
    EXPECT_EQ(got.tokens.first, expected.first);
    EXPECT_EQ(got.tokens.second, expected.second);
    EXPECT_EQ(got.tokens.ended, expected.ended);
    EXPECT_EQ(got.stop, expected.stop);
  }
}

struct ReadCase {
  std::string name;
  std::vector<Run> runs;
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

Faults fail_at(std::uint64_t offset) {
  Faults faults{};
  faults.fail_at = offset;
  return faults;
}
Faults end_at(std::uint64_t offset) {
  Faults faults{};
  faults.end_at = offset;
  return faults;
}
Faults fail_within(std::uint64_t offset) {
  Faults faults{};
  faults.fail_within = offset;
  return faults;
}
Faults short_reads(std::size_t most) {
  Faults faults{};
  faults.most_per_read = most;
  return faults;
}

// The tokens `12` and a digit run, the second's end at `offset` from the
// start.
std::vector<Run> second_ends_at(std::uint64_t offset) {
  return {text("12"), spaces(offset - 2 - 300), digits(300), spaces(5), junk(12 * kChunk)};
}
// The second token starts at `offset`.
std::vector<Run> second_starts_at(std::uint64_t offset) {
  return {spaces(offset - 3), text("12 "), digits(2 * kChunk), text(" "), junk(12 * kChunk)};
}
// The first token, a digit run, ends at `offset`.
std::vector<Run> first_ends_at(std::uint64_t offset) {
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
       .faults = fail_at(100)},
      {.name = "failure_in_chunk_0",
       .runs = {text("12"), spaces(3 * kChunk), text("34 ")},
       .faults = fail_at(border(0) + 9)},
      {.name = "failure_in_a_middle_chunk",
       .runs = {text("12"), spaces(6 * kChunk), text("34 ")},
       .faults = fail_at(border(3) + kBlock + 1)},
      {.name = "failure_in_the_last_chunk",
       .runs = {text("12"), spaces(border(8) + 50), text("34")},
       .faults = fail_at(border(8) + 20)},
      {.name = "failure_after_the_tokens_in_their_chunk",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = fail_at(border(2) + std::uint64_t{2} * kBlock)},
      {.name = "failure_at_the_byte_after_the_tokens",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = fail_at(border(2) + 16)},
      {.name = "failure_at_the_byte_that_ends_the_tokens",
       .runs = {spaces(border(2) + 10), text("12 34 "), junk(20 * kChunk)},
       .faults = fail_at(border(2) + 15)},
      {.name = "failure_after_the_tokens_settled_across_chunks",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .faults = fail_at(3 * kChunk + 3000)},
      {.name = "failure_in_a_later_chunk",
       .runs = {text("12"), spaces(3 * kChunk), text("34 "), junk(20 * kChunk)},
       .faults = fail_at(border(8) + 3)},
      // A file that shrinks ends where a read first finds its end.
      {.name = "shrinks_to_its_start",
       .runs = {text("12"), spaces(4 * kChunk), text("34 ")},
       .faults = end_at(0)},
      {.name = "shrinks_in_chunk_0",
       .runs = {text("12"), spaces(4 * kChunk), text("34 ")},
       .faults = end_at(border(0) + 50)},
      {.name = "shrinks_in_a_middle_chunk",
       .runs = {text("12 "), digits(8 * kChunk), text(" 7")},
       .faults = end_at(border(4) + 3)},
      {.name = "shrinks_in_the_last_chunk",
       .runs = {text("12 "), digits(border(9)), text(" 7")},
       .faults = end_at(border(9) + 2)},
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
       .faults = short_reads(1000)},
      {.name = "short_reads_across_a_token",
       .runs = {text("12 "), digits(3 * kChunk), text(" "), junk(20 * kChunk)},
       .faults = short_reads(777)},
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
       .faults = fail_within(border(2) + 3 * kBlock / 2),
       .chunk = 4 * kBlock},
      {.name = "fault_inside_the_read_where_the_tokens_settle",
       .runs = {text("12"), spaces(3 * kBlock + 100), text("34 "), junk(10 * kChunk)},
       .faults = fail_within(3 * kBlock + 200),
       .chunk = 4 * kBlock},
      {.name = "fault_inside_the_read_after_the_tokens_settle",
       .runs = {text("12"), spaces(3 * kBlock + 100), text("34 "), junk(10 * kChunk)},
       .faults = fail_within(4 * kBlock + 7),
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
       .faults = fail_at(5 << 20U),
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

// The most the reader may read to find what a reader in order finds after
// reading `needed` bytes: a window of chunks more, and at most twice as
// much plus the ramp's chunks.
std::uint64_t byte_budget(const ReadPlan& plan, std::uint64_t needed) {
  const std::uint64_t window = plan.window * plan.chunk_size;
  const std::uint64_t ramp = plan.ramp * plan.chunk_size;
  return std::min(needed + window, 2 * needed + ramp);
}

// What the reader leaves a reader that goes on after the tokens: the bytes
// of `block` it names are those that follow the tokens in the file, up to
// where that reader takes up the file.
void expect_resumes_after_the_tokens(const FileTokens& got, std::span<const char> block,
                                     const std::vector<Run>& runs) {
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

// The order in which one thread does the chunks, as a permutation of n.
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

// The thread counts each case is read with; 32 is more than the reader has
// seats for, and is cut to kMaxThreads.
constexpr auto kThreadCounts = std::to_array<std::size_t>({1, 2, 3, 8, 15, 32});
constexpr auto kHeavyThreadCounts = std::to_array<std::size_t>({2, 8});

class ParallelRead : public testing::TestWithParam<ReadCase> {};

// With one thread (two planned, the start of the second refused), the
// calling thread reads every chunk itself, in order.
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
    TestCrew crew(threads - 1);

    const FileTokens got =
        digitsum::read_tokens_at(file, c.from, measured, block, plan, memory, crew, scanner());

    expect_same(got, expected);
    expect_resumes_after_the_tokens(got, block, c.runs);
    EXPECT_FALSE(file.overrun()) << file.bytes_read() << " bytes read";
    // Never more threads than planned, nor than the reader has seats for,
    // and every one of them joined.
    EXPECT_LE(crew.asked() + 1, std::min(plan.threads, digitsum::kMaxThreads));
    EXPECT_EQ(crew.finished(), crew.started());
    // The bytes read: those a reader in order reads, and a window more at
    // most, or twice as many and the ramp.
    EXPECT_LE(file.bytes_read(), byte_budget(plan, needed)) << needed << " bytes needed";
    // Alone, the calling thread takes the chunks in order, and reads no
    // further than the block in which a reader in order stops.
    if (threads == 1) {
      EXPECT_LE(file.farthest(), expected.stop + c.block);
    }
  }
}

// Whatever order the chunks are done in, what is joined is what a reader in
// order reads; and in order, a chunk past the one where the tokens settle
// is not read at all.
TEST_P(ParallelRead, JoinsChunksDoneInAnyOrderAsReadInOrder) {
  const ReadCase& c = GetParam();
  const InOrderResult expected = read_in_order(c.runs, c.faults, c.from, c.block);
  // A tebibyte's chunks are too large to read them all: in order only, as
  // for the cases that read gigabytes.
  if (c.heavy) {
    GTEST_SKIP() << "read in order by FindsWhatAReaderInOrderFinds";
  }
  const std::span<const ChunkOrder> orders =
      c.program_plan ? std::span(kOrders).first(1) : std::span(kOrders);
  for (const ChunkOrder& order : orders) {
    SCOPED_TRACE(order.name);
    const SyntheticFile file(c.runs, c.faults);
    const std::uint64_t measured = file.length() - c.grown;
    const ReadPlan plan = plan_for(c, measured, 2);
    std::vector<char> block(c.block);
    const ReadPrefix prefix =
        read_in_chunk_order(file, c.from, measured, plan.chunk_size, order.order, block, scanner());

    expect_same(digitsum::tokens_read(prefix), expected);
    if (order.order == forward) {
      EXPECT_LE(file.farthest(), expected.stop + c.block);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelRead, testing::ValuesIn(read_cases()),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                           return param.param.name;
                         });

// A file that shrinks after chunks past its new end were read whole: what
// is joined ends where the file first ended, as if it had been that short
// all along.
TEST(ParallelReadFaults, AFileThatShrinksEndsWhereItFirstEnded) {
  // Eight whole chunks after the first block.
  const std::vector<digitsum::testing_support::Run> runs = {
      text("12 "), digits(8 * kChunk + kBlock - 5), text(" 7")};
  constexpr std::uint64_t kChunks = 8;
  constexpr std::uint64_t kReadsPerChunk = digitsum::divide_up(kChunk, kBlock);
  constexpr std::uint64_t kShrunkChunk = 4;
  Faults faults;
  faults.end_at = border(kShrunkChunk) + 3;
  // Backwards, the chunks after the one it shrinks into are read first.
  faults.end_from_call = 1 + (kChunks - 1 - kShrunkChunk) * kReadsPerChunk + 1;
  const SyntheticFile file(runs, faults);
  std::vector<char> block(kBlock);
  const ReadPrefix prefix =
      read_in_chunk_order(file, 0, file.length(), kChunk, backward, block, scanner());

  EXPECT_GT(file.farthest(), faults.end_at + kChunk);
  expect_same(digitsum::tokens_read(prefix), read_in_order(runs, end_at(faults.end_at), 0));
}

// A chunk done before those ahead of it that settles the tokens on its own,
// or whose read fails or finds the file's end, is the last one needed: the
// chunks after it are not read at all, whoever takes them, and what is
// joined is what a reader in order reads.
TEST(ParallelReadFaults, AChunkThatFinishesTheReadLeavesTheChunksAfterItUnread) {
  constexpr std::size_t kChunks = 6;
  constexpr std::size_t kLast = 2;  // the chunk that finishes the read
  const std::vector<digitsum::testing_support::Run> settling = {
      spaces(border(kLast) + 100), text("12 34 "), junk(kChunks * kChunk)};
  const std::vector<digitsum::testing_support::Run> unsettled = {text("12 "),
                                                                 digits(kChunks * kChunk + kBlock)};
  struct Case {
    const char* name;
    const std::vector<digitsum::testing_support::Run>& runs;
    Faults faults;
  };
  const auto cases = std::to_array<Case>({{"settles alone", settling, {}},
                                          {"read fails", unsettled, fail_at(border(kLast) + 7)},
                                          {"file ends", unsettled, end_at(border(kLast) + 7)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntheticFile file(c.runs, c.faults);
    std::vector<char> block(kBlock);
    // That chunk first, then those after it, then those before it.
    const auto order = [](std::size_t chunks) {
      EXPECT_EQ(chunks, std::size_t{kChunks});
      return std::vector<std::size_t>{kLast, kLast + 1, kLast + 2, kChunks - 1, 0, 1};
    };
    const ReadPrefix prefix =
        read_in_chunk_order(file, 0, border(kChunks), kChunk, order, block, scanner());

    EXPECT_LE(file.farthest(), border(kLast + 1));
    expect_same(digitsum::tokens_read(prefix), read_in_order(c.runs, c.faults, 0));
  }
}

// Tokens that settle in a block read in order leave that block with the
// bytes after them, and the file to be taken up where a reader in order
// takes it up, past that block; no thread is started.
TEST(ParallelReadResources, TokensSettledInOrderLeaveTheBlockAsAReaderInOrderDoes) {
  for (const std::uint64_t at :
       {std::uint64_t{10}, std::uint64_t{kBlock} + 7, 2 * std::uint64_t{kBlock} + 100}) {
    const std::vector<digitsum::testing_support::Run> runs = {spaces(at), text("12 34 7 "),
                                                              junk(20 * kChunk)};
    const SyntheticFile file(runs);
    const ReadPlan plan{8, kChunk, 3 * std::uint64_t{kBlock}, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const FileTokens got =
        digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory, crew, scanner());

    const InOrderResult expected = read_in_order(runs, {}, 0);
    expect_same(got, expected);
    EXPECT_EQ(got.resume, expected.read_to) << at;
    EXPECT_EQ(got.held_end - got.held_begin, expected.held) << at;
    expect_resumes_after_the_tokens(got, block, runs);
    EXPECT_EQ(crew.asked(), 0U) << at;
  }
}

// The file of most cases below: the tokens settled only by several chunks.
std::vector<Run> settled_late() {
  return {text("12"), spaces(5 * kChunk + 17), text("34 "), junk(20 * kChunk)};
}

// Memory for fewer threads than planned means fewer threads; for none,
// the file is read in order. Either way the tokens are the same.
TEST(ParallelReadResources, MemoryRefusedMeansFewerThreadsOrNone) {
  const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
  ASSERT_EQ(digitsum::workspace_size(plan, kBlock), 7 * kBlock);
  struct Room {
    std::size_t bytes;
    std::size_t most_starts;
  };
  for (const Room room : {Room{0, 0}, Room{kBlock - 1, 0}, Room{kBlock, 1}, Room{3 * kBlock + 5, 3},
                          Room{7 * kBlock, 7}}) {
    const SyntheticFile file(settled_late());
    std::vector<char> block(kBlock);
    TestMemory memory(room.bytes);
    TestCrew crew;
    const FileTokens got =
        digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory, crew, scanner());
    expect_same(got, read_in_order(settled_late(), {}, 0));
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
    const FileTokens got =
        digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory, crew, scanner());
    expect_same(got, read_in_order(settled_late(), {}, 0));
    EXPECT_EQ(crew.started(), std::min(allowed, crew.asked())) << allowed << " allowed";
  }
}

// A read that fails, whichever it is and whatever thread makes it, either
// fails the whole read or falls where the tokens are already settled and
// changes nothing; every thread is joined either way.
TEST(ParallelReadFaults, AnyReadFailingGivesTheErrorOrTheTokens) {
  const InOrderResult sound = read_in_order(settled_late(), {}, 0);
  for (std::uint64_t call = 1; call <= 40; ++call) {
    Faults faults;
    faults.fail_on_call = call;
    faults.error = EACCES;
    const SyntheticFile file(settled_late(), faults);
    const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const FileTokens got =
        digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory, crew, scanner());
    if (got.error != 0) {
      EXPECT_EQ(got.error, EACCES) << "call " << call;
    } else {
      expect_same(got, sound);
    }
  }
}

// A read that stalls holds every other thread within the window of the
// chunk it is in: once it waits and every other thread has gone to sleep
// or finished, no read has reached past the window, and every chunk within
// it has been read. Released, the read finds what a reader in order
// finds, with every thread joined.
TEST(ParallelReadWindow, AStalledReadHoldsTheOthersWithinTheWindow) {
  // Chunk k is the first not joined while it stalls, so the window ends at
  // k + min(window, ramp + k), with the window cut to two chunks for each
  // thread that reads.
  struct Case {
    std::uint64_t stalled;
    ReadPlan plan;
    std::size_t room;  // for the threads' buffers
    std::uint64_t window_end;
    std::size_t threads;
  };
  const ReadPlan small{8, kChunk, 0, kWindow, kRamp};
  const ReadPlan wide{8, kChunk, 0, 16, 16};
  const auto cases = std::to_array<Case>({
      {0, small, 7 * kBlock, 0 + std::min<std::uint64_t>(kWindow, kRamp + 0), 8},
      {3, small, 7 * kBlock, 3 + std::min<std::uint64_t>(kWindow, kRamp + 3), 8},
      {9, small, 7 * kBlock, 9 + std::min<std::uint64_t>(kWindow, kRamp + 9), 8},
      // Memory for one more thread only: two threads, a window of four.
      {0, wide, kBlock, 4, 2},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE("chunk " + std::to_string(c.stalled) + " stalled, " + std::to_string(c.threads) +
                 " threads");
    const std::vector<digitsum::testing_support::Run> runs = {text("12"), spaces(30 * kChunk),
                                                              text("34 "), junk(kChunk)};
    SyntheticFile file(runs);
    file.stall_at(border(c.stalled) + kBlock + 10);
    std::vector<char> block(kBlock);
    TestMemory memory(c.room);
    TestCrew crew;
    FileTokens got;
    std::thread reader([&] {
      got =
          digitsum::read_tokens_at(file, 0, file.length(), block, c.plan, memory, crew, scanner());
    });
    // Still: the stalled thread waits in its read, every other one sleeps
    // or has returned.
    while (!(file.stalled() && crew.sleeping() + crew.finished() == crew.started())) {
      std::this_thread::yield();
    }
    const std::uint64_t farthest = file.farthest();
    file.release();
    reader.join();

    EXPECT_EQ(crew.started(), c.threads - 1);
    EXPECT_LE(farthest, border(c.window_end)) << "a read reached past the window";
    EXPECT_GT(farthest, border(c.window_end - 1)) << "the window's last chunk was not read";
    expect_same(got, read_in_order(runs, {}, 0));
    EXPECT_EQ(crew.finished(), crew.started());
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
  const FileTokens got =
      digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory, crew, scanner());
  expect_same(got, read_in_order(settled_late(), {}, 0));
  EXPECT_LE(crew.asked(), digitsum::kMaxThreads - 1);
  EXPECT_EQ(crew.finished(), crew.started());
}

// The CPUs are counted only once the threads are about to start, and bound
// them: none where the tokens settle in what is read alone, one thread
// fewer than the CPUs counted, and no thread on one CPU.
std::atomic<int> cpus_counted{0};
std::atomic<std::size_t> cpus_to_count{0};
std::size_t count_cpus() noexcept {
  cpus_counted.fetch_add(1);
  return cpus_to_count.load();
}

TEST(ParallelReadResources, TheCpusBoundTheThreadsOnceTheyAreAboutToStart) {
  struct Case {
    std::vector<digitsum::testing_support::Run> runs;
    std::size_t cpus;
    int counted;
    std::size_t most_starts;
  };
  const std::vector<digitsum::testing_support::Run> early = {spaces(100), text("12 34 "),
                                                             junk(20 * kChunk)};
  for (const Case& c : {Case{early, 8, 0, 0}, Case{settled_late(), 1, 1, 0},
                        Case{settled_late(), 3, 1, 2}, Case{settled_late(), 64, 1, 7}}) {
    cpus_counted = 0;
    cpus_to_count = c.cpus;
    const SyntheticFile file(c.runs);
    const ReadPlan plan{8, kChunk, 0, kWindow, kRamp};
    std::vector<char> block(kBlock);
    TestMemory memory;
    TestCrew crew;
    const FileTokens got = digitsum::read_tokens_at(file, 0, file.length(), block, plan, memory,
                                                    crew, scanner(), &count_cpus);
    expect_same(got, read_in_order(c.runs, {}, 0));
    EXPECT_EQ(cpus_counted.load(), c.counted) << c.cpus << " CPUs";
    EXPECT_EQ(crew.asked(), c.most_starts) << c.cpus << " CPUs";
  }
}

}  // namespace
