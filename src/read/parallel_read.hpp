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

namespace parallel_read_detail {

// The threads of one read, the calling one in seat 0, which reads chunk 0.
// Threads start each other, as a tree: seat 0 starts seat 1, and seat s
// starts seats 2s and 2s + 1, each before it takes a chunk, and joins them
// when it is done. So no thread starts another while it holds a chunk that
// the prefix may wait for, the calling thread pays for one start only, the
// last thread runs after a few starts in turn rather than one start for
// each thread, and no thread but the one that started a seat joins it.
template <PositionedSource File, ThreadCrew Crew>
class Team {
 public:
  Team(ChunkedRead<File, Crew>& read, Crew& crew, std::size_t threads, std::span<char> block,
       std::span<char> workspace) noexcept
      : read_(read), crew_(crew), threads_(threads), block_(block), workspace_(workspace) {
    for (std::size_t seat = 0; seat < threads; ++seat) {
      seats_[seat].team = this;
      seats_[seat].number = seat;
    }
  }

  // The calling thread's share: it starts the tree, reads, and joins it.
  void run() noexcept { work(seats_[0]); }

 private:
  struct Seat {
    Team* team = nullptr;
    std::size_t number = 0;
    bool started = false;  // by the seat that starts it, which alone reads it
  };

  static void enter(void* seat) noexcept {
    Seat& self = *static_cast<Seat*>(seat);
    self.team->work(self);
  }

  void work(Seat& self) noexcept {
    const std::size_t first = self.number == 0 ? 1 : 2 * self.number;
    const std::size_t last = self.number == 0 ? 1 : 2 * self.number + 1;
    for (std::size_t child = first; child <= last && child < threads_; ++child) {
      if (read_.wants_threads()) {
        seats_[child].started = crew_.start(child, &Team::enter, &seats_[child]);
      }
    }
    if (self.number == 0) {
      read_.lead(buffer(0));
    } else {
      read_.work(buffer(self.number));
    }
    for (std::size_t child = first; child <= last && child < threads_; ++child) {
      if (seats_[child].started) {
        crew_.join(child);
      }
    }
  }

  // Seat 0 reads into the caller's block, seat s into the workspace's
  // block s - 1.
  [[nodiscard]] std::span<char> buffer(std::size_t seat) const noexcept {
    return seat == 0 ? block_ : workspace_.subspan((seat - 1) * block_.size(), block_.size());
  }

  ChunkedRead<File, Crew>& read_;
  Crew& crew_;
  std::size_t threads_;
  std::span<char> block_;
  std::span<char> workspace_;
  std::array<Seat, kMaxThreads> seats_{};
};

// Reads [prefix.at(), end) with the plan's threads, as many as the crew
// has seats and the memory from `memory` has buffers for, and joins what
// they made onto `prefix`; with room for fewer than two, leaves it to be
// read in order.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
void read_chunks(const File& file, ReadPrefix& prefix, std::uint64_t end, const ReadPlan& plan,
                 std::span<char> block, Memory& memory, Crew& crew,
                 const ByteScanner& scanner) noexcept {
  if (plan.threads < 2 || plan.chunk_size == 0) {
    return;
  }
  const std::span<char> workspace = memory.get(workspace_size(plan, block.size()));
  const std::size_t threads =
      std::min({plan.threads, kMaxThreads, workspace.size() / block.size() + 1});
  if (threads < 2) {
    return;
  }
  ChunkedRead<File, Crew> read(file, prefix, end, plan, crew, scanner);
  Team<File, Crew> team(read, crew, threads, block, workspace);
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
// the tokens.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
[[nodiscard]] FileTokens read_tokens_at(const File& file, std::uint64_t from, std::uint64_t size,
                                        std::span<char> block, const ReadPlan& plan, Memory& memory,
                                        Crew& crew, const ByteScanner& scanner) noexcept {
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
    parallel_read_detail::read_chunks(file, prefix, size, plan, block, memory, crew, scanner);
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
