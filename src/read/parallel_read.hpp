#ifndef DIGITSUM_READ_PARALLEL_READ_HPP
#define DIGITSUM_READ_PARALLEL_READ_HPP

#include "core/chunk_summary.hpp"
#include "read/chunked_read.hpp"
#include "read/memory_source.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "read/thread_crew.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// The memory a plan needs besides the caller's block: a buffer for each
// thread but the caller.
[[nodiscard]] constexpr std::size_t workspace_size(const ReadPlan& plan,
                                                   std::size_t block_size) noexcept {
  return (std::min(plan.threads, kMaxThreads) - 1) * block_size;
}

// How many CPUs the threads may use, asked for only when they are about
// to start: on Linux it reads the control groups' files.
using CpuCount = std::size_t (*)() noexcept;

namespace parallel_read_detail {

// The threads of one read, the calling one in seat 0, which starts the
// others before it takes a chunk, then reads chunk 0 itself, and joins them
// when it is done. So no thread starts another while it holds a chunk that
// the prefix may wait for, and every thread wakes up at once: started as a
// tree, each thread starting two more before its first chunk, the last
// ones ran a few wake-ups later, and large files took 1.1 to 1.3 times as
// long where the tokens settle within the first 250 MiB.
template <PositionedSource File, ThreadCrew Crew>
class Team {
 public:
  Team(ChunkedRead<File, Crew>& read, Crew& crew, std::size_t threads, std::span<char> block,
       std::span<char> workspace) noexcept
      : read_(read), crew_(crew), threads_(threads), block_(block) {
    for (std::size_t seat = 1; seat < threads; ++seat) {
      seats_[seat] = {&read, workspace.subspan((seat - 1) * block.size(), block.size())};
    }
  }

  // The calling thread's share: it starts the others, reads, and joins
  // them. A start refused leaves the rest to those already started.
  void run() noexcept {
    std::size_t started = 1;
    while (started < threads_ && read_.wants_threads() &&
           crew_.start(started, &Seat::enter, &seats_[started])) {
      ++started;
    }
    read_.lead(block_);
    for (std::size_t seat = 1; seat < started; ++seat) {
      crew_.join(seat);
    }
  }

 private:
  // A thread besides the calling one: what it reads, into what.
  struct Seat {
    ChunkedRead<File, Crew>* read = nullptr;
    std::span<char> buffer;

    static void enter(void* argument) noexcept {
      const Seat& seat = *static_cast<const Seat*>(argument);
      seat.read->work(seat.buffer);
    }
  };

  ChunkedRead<File, Crew>& read_;
  Crew& crew_;
  std::size_t threads_;
  std::span<char> block_;
  std::array<Seat, kMaxThreads> seats_{};
};

// Reads [prefix.at(), end) with the plan's threads, as many as the crew
// has seats and the memory from `memory` has buffers for, and joins what
// they made onto `prefix`; with room for fewer than two, leaves it to be
// read in order.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
void read_chunks(const File& file, ReadPrefix& prefix, std::uint64_t end, ReadPlan plan,
                 std::span<char> block, Memory& memory, Crew& crew, const ByteScanner& scanner,
                 CpuCount cpus) noexcept {
  if (cpus != nullptr) {
    plan.threads = std::min(plan.threads, cpus());
  }
  if (plan.threads < 2 || plan.chunk_size == 0) {
    return;
  }
  const std::span<char> workspace = memory.get(workspace_size(plan, block.size()));
  plan.threads = std::min({plan.threads, kMaxThreads, workspace.size() / block.size() + 1});
  if (plan.threads < 2) {
    return;
  }
  // The window shrinks with the threads the CPUs and the memory leave.
  plan.window = std::min(plan.window, kWindowPerThread * plan.threads);
  ChunkedRead<File, Crew> read(file, prefix, end, plan, crew, scanner);
  Team<File, Crew> team(read, crew, plan.threads, block, workspace);
  team.run();
}

}  // namespace parallel_read_detail

// Reads the first two tokens of `file` from offset `from`, whose measured
// size is `size`, as a reader in order would, but with several threads as
// `plan` says (plan_read). The first `plan.alone` bytes, at least a block,
// are read alone in order, so tokens that end early start no thread and
// ask for no memory; then the threads read the file up to `size` in
// chunks, with `block` as the calling thread's buffer and theirs in memory
// from `memory` (workspace_size of it); then whatever is left (bytes past
// `size`, as the file grew, or all of it when there was no room for
// threads) is read in order. A file that ends before `size` ends where a
// read first found its end. When the tokens settle in a block read in
// order, `block` keeps it, and the result says which of its bytes follow
// the tokens. `cpus`, when given, bounds the plan's threads once they are
// about to start.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
[[nodiscard]] FileTokens read_tokens_at(const File& file, std::uint64_t from, std::uint64_t size,
                                        std::span<char> block, const ReadPlan& plan, Memory& memory,
                                        Crew& crew, const ByteScanner& scanner,
                                        CpuCount cpus = nullptr) noexcept {
  ReadPrefix prefix;
  prefix.from = from;
  // The file's bytes that `block` holds: [block_at, block_at + in_block).
  std::uint64_t block_at = from;
  std::size_t in_block = 0;
  const auto read_in_order = [&] {
    block_at = prefix.at();
    in_block = prefix.read_next(file, block, scanner);
  };
  do {
    read_in_order();
  } while (!prefix.finished() && prefix.at() - from < plan.alone && prefix.at() < size);
  if (!prefix.finished() && prefix.at() < size && plan.threads > 1) {
    in_block = 0;
    parallel_read_detail::read_chunks(file, prefix, size, plan, block, memory, crew, scanner, cpus);
  }
  while (!prefix.finished()) {
    read_in_order();
  }

  FileTokens result = tokens_read(prefix);
  if (result.tokens.ended && result.stop >= block_at && result.stop - block_at < in_block) {
    result.held_begin = static_cast<std::size_t>(result.stop - block_at);
    result.held_end = in_block;
    result.resume = block_at + in_block;
  }
  return result;
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_PARALLEL_READ_HPP
