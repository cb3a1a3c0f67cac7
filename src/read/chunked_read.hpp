#ifndef DIGITSUM_READ_CHUNKED_READ_HPP
#define DIGITSUM_READ_CHUNKED_READ_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "read/read_run.hpp"
#include "read/thread_crew.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace digitsum {

// The bytes [prefix.at(), end) of a file, read by any number of threads at
// once, chunk by chunk, each thread with a buffer of its own, and joined in
// order onto `prefix` as the chunks are done. A thread takes chunk i only
// while i is within the window of the first chunk not yet joined, j: below
// j + min(window, ramp + j). Past it, the thread sleeps until j moves.
// Once what is joined settles the tokens, or a chunk does, or a read fails
// or finds the file's end, no later chunk is needed, and the threads stop.
//
// Why the value is exact. Joining is concat of the prefix with each chunk's
// summary in order, which gives the summary of the bytes read
// (chunk_summary.cpp shows why), and it stops where a reader of the file in
// order would: at the first chunk whose joining finishes the prefix (the
// tokens are settled, or the file ended there, or a read there failed while
// they were not). A failed read or the file's end counts only there, after
// the bytes before it are joined (ReadPrefix::join), so an error past the
// point where the tokens settle changes nothing, as for a reader in order,
// which never reads that far. Chunks are whole blocks from where the reader
// in order would stand (plan_read), so while reads are whole, each read
// here is one that reader makes, at the same offset and of the same size: a
// fault anywhere inside a read, not only at its first byte, fails both
// readers' read alike, and whether that read is needed is decided by the
// same bytes before it.
//
// Who joins. The prefix belongs to one thread at a time, the joiner, which
// holds it while joining chunk i and then arrives at chunk i + 1. A chunk's
// reader arrives once its slot is written. arrivals counts both; the one
// that finds the other already there (fetch_add returns 1) joins the chunk
// and goes on to the next as the joiner, the other goes on with its own
// work. So no one waits on a lock: a thread that finishes a chunk joins
// what is done in order from the prefix as far as it reaches. Chunk 0
// starts with the joiner there.
//
// The ring. Chunk i's result is slot i % window. The joiner empties a
// slot as it joins its chunk, before it publishes j = i + 1; chunk
// i + window, the slot's next, may be taken only once j > i, so a slot
// holds one chunk at a time.
//
// Why reading stops. At any moment the chunks taken and not joined lie in
// [j, j + min(window, ramp + j)), so the bytes read past the joined prefix
// are at most a window of chunks, and, since j chunks are joined, the
// bytes read in all are at most twice those joined plus `ramp` chunks and
// a block for each thread that had one in hand when the reading stopped.
// The joiner waits at the chunk right after the joined prefix (its
// arrivals is 1 before its reader arrives), and no one changes the prefix
// meanwhile, so that chunk's reader sees it, and after each block asks
// whether the prefix followed by what it has read of the chunk settles the
// tokens. Whether the deciding bytes lie in one chunk or run across
// several, the read of the chunk they end in stops within a block of them
// once the chunks before it are joined, as a reader in order would.
// last_needed_ only falls, and falls to chunk k only when chunk k settles
// the input on its own (settles(): then the prefix up to it settles too) or
// after the prefix, its read failed or found the file's end, or the joined
// prefix finished at k. In each case the joiner stops at k at the latest,
// so it never arrives at a chunk past last_needed_, and a reader may leave
// such a chunk half read without arriving: no one joins it. Threads check
// last_needed_ before each read, so once it falls they stop after the
// block in hand, and every fall wakes the sleepers, which then find their
// chunk not needed. So a failed read ends the run as soon as its chunk is
// the first not joined. Every chunk up to the final last_needed_ is taken
// (they are taken in order, and a thread stops taking only past it); the
// one at j is always within the window, so someone reads it to its end or
// to where it stops, and arrives; so when every thread is done the prefix
// has finished, or it reaches `end` with every chunk joined.
//
// Why each memory order is enough.
// - arrivals, acq_rel: the second to arrive reads what the first wrote (the
//   slot, or the prefix); the reader's acquire load in settles_after_prefix
//   pairs with the joiner's release and makes the prefix visible.
// - joined_, release by the joiner after it empties a slot, acquire by
//   each taker before it writes one: the emptying happens first.
// - moves_, release increments after each change of joined_ or
//   last_needed_, acquire loads before a sleeper checks them again: a
//   sleeper that saw the old count either sees the change or sleeps on a
//   word that has moved, which wait() does not sleep on, or is woken.
// - next_ and last_needed_, relaxed: next_ only hands out distinct
//   chunks, and last_needed_ only spares work; a stale value makes a thread
//   read a block more, never changes what is joined (the joiner stops by
//   its own test of the prefix), and is bounded by the window.
template <PositionedSource File, ThreadCrew Crew>
class ChunkedRead {
 public:
  // Reads up to `end` in chunks of plan.chunk_size (the last may be
  // shorter), within the plan's window and ramp, clamped to the ring.
  ChunkedRead(const File& file, ReadPrefix& prefix, std::uint64_t end, const ReadPlan& plan,
              Crew& crew, const ByteScanner& scanner) noexcept
      : file_(file),
        prefix_(prefix),
        begin_(prefix.at()),
        chunk_size_(plan.chunk_size),
        chunks_(chunks_between(prefix.at(), end, plan.chunk_size)),
        end_(std::min(end, begin_ + chunks_ * chunk_size_)),
        window_(std::clamp<std::size_t>(plan.window, 1, kMaxWindow)),
        ramp_(std::clamp<std::size_t>(plan.ramp, 1, window_)),
        crew_(crew),
        scanner_(scanner),
        last_needed_(chunks_ - 1) {
    slots_.front().arrivals.store(1, std::memory_order_relaxed);
  }

  // Where the chunks end: `end`, or short of it where more chunks than a
  // size_t counts would be needed; the rest is left to be read in order.
  [[nodiscard]] std::uint64_t end() const noexcept { return end_; }

  // Reads chunk 0, which no one else takes, then works as the others do:
  // for the thread that is already running, whose caches and clock are
  // warm, while the threads it starts wake up, as every other chunk waits
  // for the first.
  void lead(std::span<char> buffer) noexcept {
    read(0, buffer);
    work(buffer);
  }

  // Takes chunks in order from chunk 1, each once its turn in the window
  // comes, reads them and hands them on, until no chunk is left that is
  // needed.
  void work(std::span<char> buffer) noexcept {
    for (;;) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= chunks_ || !await_turn(index)) {
        return;
      }
      read(index, buffer);
    }
  }

  // Reads chunk `index` into `buffer`, a block at a time, then hands it on.
  // Each chunk is read once, from any thread, in any order that keeps it
  // below j + window; work() keeps within the ramp too. The prefix is final
  // only when every thread is done.
  void read(std::size_t index, std::span<char> buffer) noexcept {
    if (fill(index, buffer)) {
      arrive(index);
    }
  }

  // Whether a thread more could still take a chunk that is needed.
  [[nodiscard]] bool wants_threads() const noexcept {
    return next_.load(std::memory_order_relaxed) <= last_needed_.load(std::memory_order_relaxed);
  }

 private:
  // Not aligned to a cache line: a slot is written once a block, so two
  // that share a line cost next to nothing, and an over-aligned object on
  // the stack asks every target's compiler to realign its frame.
  struct Slot {
    ReadRun run;
    // The chunk's reader and the joiner each arrive here once, in either
    // order; the second to arrive joins the chunk.
    std::atomic<unsigned> arrivals{0};
  };

  [[nodiscard]] static std::size_t chunks_between(std::uint64_t begin, std::uint64_t end,
                                                  std::uint64_t chunk_size) noexcept {
    const std::uint64_t chunks = divide_up(end - begin, chunk_size);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(chunks, std::numeric_limits<std::size_t>::max()));
  }

  [[nodiscard]] Slot& slot(std::size_t index) noexcept { return slots_[index % window_]; }

  [[nodiscard]] bool needed(std::size_t index) const noexcept {
    return index <= last_needed_.load(std::memory_order_relaxed);
  }

  // The first chunk past the window: j + min(window, ramp + j).
  [[nodiscard]] std::size_t window_end() const noexcept {
    const std::size_t joined = joined_.load(std::memory_order_acquire);
    return joined + std::min(window_, ramp_ + std::min(joined, window_));
  }

  // Sleeps until chunk `index` is within the window; false when it is no
  // longer needed.
  [[nodiscard]] bool await_turn(std::size_t index) noexcept {
    for (;;) {
      const std::uint32_t seen = moves_.load(std::memory_order_acquire);
      if (!needed(index)) {
        return false;
      }
      if (index < window_end()) {
        return true;
      }
      crew_.wait(moves_, seen);
    }
  }

  // Tells the sleepers that the window or last_needed_ moved.
  void moved() noexcept {
    moves_.fetch_add(1, std::memory_order_release);
    crew_.wake(moves_);
  }

  // No chunk after `index` is needed.
  void needed_up_to(std::size_t index) noexcept {
    std::size_t last = last_needed_.load(std::memory_order_relaxed);
    while (index < last) {
      if (last_needed_.compare_exchange_weak(last, index, std::memory_order_relaxed)) {
        moved();
        return;
      }
    }
  }

  // Summarises the chunk into its slot; false when it is no longer needed
  // and is left unfinished.
  [[nodiscard]] bool fill(std::size_t index, std::span<char> buffer) noexcept {
    ReadRun& run = slot(index).run;
    const std::uint64_t from = begin_ + static_cast<std::uint64_t>(index) * chunk_size_;
    const std::uint64_t to = std::min(end_, from + chunk_size_);
    for (std::uint64_t at = from; at < to;) {
      if (!needed(index)) {
        return false;
      }
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
      const Transfer got = run.read(file_, buffer.first(want), at, scanner_);
      if (got.error != 0 || got.bytes == 0) {
        needed_up_to(index);
        return true;
      }
      at += got.bytes;
      if (settles(run.summary) || settles_after_prefix(index, run.summary)) {
        needed_up_to(index);
        return true;
      }
    }
    return true;
  }

  // Whether the joiner waits at chunk `index`, so that the prefix is joined
  // up to it and no one changes it, and the prefix followed by `so_far`,
  // the chunk's first bytes, settles the tokens: then the rest of the chunk
  // is not needed either.
  [[nodiscard]] bool settles_after_prefix(std::size_t index, const ChunkSummary& so_far) noexcept {
    return slot(index).arrivals.load(std::memory_order_acquire) != 0 &&
           first_tokens(concat(prefix_.run.summary, so_far)).ended;
  }

  // The reader of chunk `index` arrives; the second to arrive at a chunk
  // joins it and every chunk after it that is done, emptying each slot and
  // moving the window as it goes.
  void arrive(std::size_t index) noexcept {
    while (slot(index).arrivals.fetch_add(1, std::memory_order_acq_rel) != 0) {
      Slot& done = slot(index);
      prefix_.join(done.run);
      done.run = {};
      done.arrivals.store(0, std::memory_order_relaxed);
      if (prefix_.finished()) {
        needed_up_to(index);
        return;
      }
      ++index;
      joined_.store(index, std::memory_order_release);
      moved();
      if (index == chunks_) {
        return;
      }
    }
  }

  const File& file_;
  ReadPrefix& prefix_;
  std::uint64_t begin_;
  std::uint64_t chunk_size_;
  std::size_t chunks_;
  std::uint64_t end_;
  std::size_t window_;
  std::size_t ramp_;
  Crew& crew_;
  const ByteScanner& scanner_;
  std::array<Slot, kMaxWindow> slots_{};
  std::atomic<std::size_t> next_{1};
  std::atomic<std::size_t> joined_{0};
  std::atomic<std::size_t> last_needed_;
  std::atomic<std::uint32_t> moves_{0};
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_CHUNKED_READ_HPP
