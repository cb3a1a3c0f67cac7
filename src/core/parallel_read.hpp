#ifndef DIGITSUM_CORE_PARALLEL_READ_HPP
#define DIGITSUM_CORE_PARALLEL_READ_HPP

#include "core/chunk_summary.hpp"
#include "core/chunked_read.hpp"
#include "core/memory_source.hpp"
#include "core/positioned_source.hpp"
#include "core/read_plan.hpp"
#include "core/read_prefix.hpp"
#include "core/thread_crew.hpp"
#include "core/transfer.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

namespace digitsum {

// The memory a plan needs besides the caller's block: a buffer for each
// thread but the caller, then the chunk table.
[[nodiscard]] constexpr std::size_t workspace_size(const ReadPlan& plan,
                                                   std::size_t block_size) noexcept {
  return (plan.threads - 1) * block_size + alignof(ChunkResult) - 1 +
         static_cast<std::size_t>(plan.chunks) * sizeof(ChunkResult);
}

namespace parallel_read_detail {

static_assert(std::is_trivially_destructible_v<ChunkResult>,
              "the chunk table is left to its memory's owner");

// A thread of the read besides the calling one: what it reads, into what.
template <PositionedSource File>
struct Worker {
  ChunkedRead<File>* read = nullptr;
  std::span<char> buffer;

  static void run(void* argument) noexcept {
    const Worker& worker = *static_cast<const Worker*>(argument);
    worker.read->work(worker.buffer, [] {});
  }
};

// Reads [prefix.at, end) with the plan's threads, as many as the memory
// from `memory` has room for, and joins what they made onto `prefix`; with
// room for fewer than two, leaves it to be read in order.
//
// The calling thread starts the others one at a time, one before each of
// its own reads, while chunks that are needed are left to take: so a read
// that the tokens soon settle starts few threads, and the threads' starts
// overlap the calling thread's reads. It alone starts and joins them, so
// that no other thread pays for what a thread start costs in the C library.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
void read_chunks(const File& file, ReadPrefix& prefix, std::uint64_t end, const ReadPlan& plan,
                 std::span<char> block, Memory& memory, Crew& crew,
                 const ByteScanner& scanner) noexcept {
  const std::uint64_t left = end - prefix.at;
  const std::uint64_t needed = divide_up(left, plan.chunk_size);
  constexpr std::size_t kSlack = alignof(ChunkResult) - 1;  // to align the table
  const std::span<char> workspace = memory.get(workspace_size(plan, block.size()));
  if (workspace.size() < kSlack || needed > (workspace.size() - kSlack) / sizeof(ChunkResult)) {
    return;
  }
  const auto chunks = static_cast<std::size_t>(needed);
  const std::size_t table_bytes = kSlack + chunks * sizeof(ChunkResult);
  const std::size_t room = (workspace.size() - table_bytes) / block.size();
  const std::size_t threads = std::min(plan.threads, room + 1);
  if (threads < 2) {
    return;
  }

  void* place = workspace.data() + (threads - 1) * block.size();
  std::size_t space = workspace.size() - (threads - 1) * block.size();
  place = std::align(alignof(ChunkResult), chunks * sizeof(ChunkResult), place, space);
  if (place == nullptr) {
    return;  // not reached: table_bytes leaves room to align
  }
  auto* const entries = static_cast<char*>(place);
  for (std::size_t i = 0; i < chunks; ++i) {
    ::new (static_cast<void*>(entries + i * sizeof(ChunkResult))) ChunkResult{};
  }
  auto* const table = std::launder(static_cast<ChunkResult*>(place));
  ChunkedRead<File> read(file, prefix, end, plan.chunk_size, {table, chunks}, scanner);

  std::array<Worker<File>, kMaxThreads> workers;
  std::size_t started = 1;  // seats taken: the calling thread's and the workers'
  bool refused = false;
  read.work(block, [&]() noexcept {
    if (started < threads && !refused && read.wants_threads()) {
      Worker<File>& worker = workers[started];
      worker = {&read, {workspace.data() + (started - 1) * block.size(), block.size()}};
      refused = !crew.start(started, &Worker<File>::run, &worker);
      started += refused ? 0 : 1;
    }
  });
  for (std::size_t seat = 1; seat < started; ++seat) {
    crew.join(seat);
  }
}

}  // namespace parallel_read_detail

// Reads the first two tokens of `file` from offset `from`, whose measured
// size is `size`, as a reader in order would, but with several threads as
// `plan` says (plan_read). The first `plan.alone` bytes, at least a block,
// are read alone in order, so tokens that end early start no thread and
// ask for no memory; then the threads read the file up to `size` in
// chunks, with `block` as the calling thread's buffer, and their buffers
// and the chunk table in memory from `memory` (workspace_size of it); then
// whatever is left (bytes past `size`, as the file grew, or all of it when
// there was no room for threads) is read in order. A file that ends before
// `size` ends where a read first found its end. When the tokens settle in
// a block read in order, `block` keeps it, and the result says which of
// its bytes follow the tokens.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
[[nodiscard]] FileTokens read_tokens_at(const File& file, std::uint64_t from, std::uint64_t size,
                                        std::span<char> block, const ReadPlan& plan, Memory& memory,
                                        Crew& crew, const ByteScanner& scanner) noexcept {
  ReadPrefix prefix;
  prefix.at = from;
  // The file's bytes that `block` holds: [block_at, block_at + in_block).
  std::uint64_t block_at = from;
  std::size_t in_block = 0;
  const auto read_in_order = [&] {
    block_at = prefix.at;
    in_block = prefix.read_next(file, block, scanner);
  };
  do {
    read_in_order();
  } while (!prefix.finished() && prefix.at - from < plan.alone && prefix.at < size);
  if (!prefix.finished() && prefix.at < size && plan.threads > 1) {
    in_block = 0;
    parallel_read_detail::read_chunks(file, prefix, size, plan, block, memory, crew, scanner);
  }
  while (!prefix.finished()) {
    read_in_order();
  }

  FileTokens result = tokens_read(prefix, from);
  if (result.tokens.ended && result.stop >= block_at && result.stop - block_at < in_block) {
    result.held_begin = static_cast<std::size_t>(result.stop - block_at);
    result.held_end = in_block;
    result.resume = block_at + in_block;
  }
  return result;
}

}  // namespace digitsum

#endif  // DIGITSUM_CORE_PARALLEL_READ_HPP
