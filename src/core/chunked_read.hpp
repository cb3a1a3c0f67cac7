#ifndef DIGITSUM_CORE_CHUNKED_READ_HPP
#define DIGITSUM_CORE_CHUNKED_READ_HPP

#include "core/chunk_summary.hpp"
#include "core/positioned_source.hpp"
#include "core/read_prefix.hpp"
#include "core/transfer.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace digitsum {

// One chunk's entry in the table the threads share.
struct ChunkResult {
  // Of the chunk's bytes, or of those before the point where its read
  // stopped: where the chunk settles the input, a read failed or the file
  // ended.
  ChunkSummary summary;
  int error = 0;       // a read of it failed
  bool ended = false;  // the file ended inside it: it has shrunk
  // The chunk's reader and the joiner each arrive here once, in either
  // order; the second to arrive joins the chunk.
  std::atomic<unsigned> arrivals{0};
};

// The bytes [prefix.at, end) of a file, read by any number of threads at
// once, chunk by chunk, each thread with a buffer of its own, and joined in
// order onto `prefix` as the chunks are done. Once what is joined settles
// the tokens, or a chunk does, or a read fails or finds the file's end, no
// later chunk is needed, and the threads stop.
//
// Why it is exact. Joining is concat of the prefix with each chunk's
// summary in order, which gives the summary of the bytes read
// (chunk_summary.cpp shows why), and it stops where a reader of the file in
// order would: at the first chunk whose joining finishes the prefix (the
// tokens are settled, or the file ended there, or a read there failed while
// they were not). A failed read or the file's end counts only there, after
// the bytes before it are joined, so an error past the point where the
// tokens settle changes nothing, as for a reader in order, which never
// reads that far.
//
// Who joins. The prefix belongs to one thread at a time, the joiner, which
// holds it while joining chunk i and then arrives at chunk i + 1. A chunk's
// reader arrives once its entry is written. arrivals counts both; the one
// that finds the other already there (fetch_add returns 1) joins the chunk
// and goes on to the next as the joiner, the other goes on with its own
// work. So no one waits on a lock: a thread that finishes a chunk joins
// what is done in order from the prefix as far as it reaches, and the
// acquire-release on arrivals makes the entry, and the prefix, the last
// holder wrote visible to the next. Chunk 0 starts with the joiner there.
//
// Why it stops where the tokens settle. The joiner waits at the chunk right
// after the joined prefix (its arrivals is 1 before its reader arrives), and
// no one changes the prefix meanwhile, so that chunk's reader sees it, and
// after each block asks whether the prefix followed by what it has read of
// the chunk settles the tokens. Whether the deciding bytes lie in one chunk
// or run across several, the read of the chunk they end in stops within a
// block of them once the chunks before it are joined, as a reader in order
// would. last_needed_ only falls, and falls to chunk k only when chunk k
// settles the input on its own (settles(): then the prefix up to it
// settles too) or after the prefix, its read failed or found the file's
// end, or the joined prefix finished at k. In each case the joiner stops at
// k at the latest, so it never arrives at a chunk past last_needed_, and a
// reader may leave such a chunk half read without arriving: no one joins
// it. Threads check last_needed_ before each read, so once it falls they
// stop after the block in hand. Every chunk up to the final last_needed_ is
// taken (they are taken in order, and a thread stops taking only past it),
// read to its end or to where it stops, and arrived at, so when every
// thread is done the prefix has finished, or it reaches `end` with every
// chunk joined.
template <PositionedSource File>
class ChunkedRead {
 public:
  // `table` holds an entry for each chunk of `chunk_size` bytes that starts
  // before `end` (the last may be shorter), made by ChunkResult{}.
  ChunkedRead(const File& file, ReadPrefix& prefix, std::uint64_t end, std::uint64_t chunk_size,
              std::span<ChunkResult> table, const ByteScanner& scanner) noexcept
      : file_(file),
        prefix_(prefix),
        begin_(prefix.at),
        end_(end),
        chunk_size_(chunk_size),
        table_(table),
        scanner_(scanner),
        last_needed_(table.size() - 1) {
    table_.front().arrivals.store(1, std::memory_order_relaxed);
  }

  // Takes chunks in order, reads them and hands them on, until no chunk is
  // left that is needed. before_read() is called before each read.
  template <class BeforeRead>
  void work(std::span<char> buffer, BeforeRead before_read) noexcept {
    for (;;) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= table_.size() || !needed(index)) {
        return;
      }
      if (fill(index, buffer, before_read)) {
        arrive(index);
      }
    }
  }

  // Reads chunk `index` into `buffer`, a block at a time, then hands it on;
  // each chunk is read once, from any thread, in any order. The prefix is
  // final only when every thread is done.
  void read(std::size_t index, std::span<char> buffer) noexcept {
    if (fill(index, buffer, [] {})) {
      arrive(index);
    }
  }

  // Whether a thread more could still take a chunk that is needed.
  [[nodiscard]] bool wants_threads() const noexcept {
    return next_.load(std::memory_order_relaxed) <= last_needed_.load(std::memory_order_relaxed);
  }

 private:
  [[nodiscard]] bool needed(std::size_t index) const noexcept {
    return index <= last_needed_.load(std::memory_order_relaxed);
  }

  // No chunk after `index` is needed.
  void needed_up_to(std::size_t index) noexcept {
    std::size_t last = last_needed_.load(std::memory_order_relaxed);
    while (index < last &&
           !last_needed_.compare_exchange_weak(last, index, std::memory_order_relaxed)) {
    }
  }

  // Summarises the chunk into its entry; false when it is no longer needed
  // and is left unfinished.
  template <class BeforeRead>
  [[nodiscard]] bool fill(std::size_t index, std::span<char> buffer,
                          BeforeRead&& before_read) noexcept {
    ChunkResult& result = table_[index];
    const std::uint64_t from = begin_ + index * chunk_size_;
    const std::uint64_t to = std::min(end_, from + chunk_size_);
    for (std::uint64_t at = from; at < to;) {
      if (!needed(index)) {
        return false;
      }
      before_read();
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
      const Transfer got = file_.read_at(buffer.first(want), at);
      if (got.error != 0 || got.bytes == 0) {
        result.error = got.error;
        result.ended = got.error == 0;
        needed_up_to(index);
        return true;
      }
      result.summary =
          concat(result.summary, summarize_chunk({buffer.data(), got.bytes}, scanner_));
      at += got.bytes;
      if (settles(result.summary) || settles_after_prefix(index, result.summary)) {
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
  [[nodiscard]] bool settles_after_prefix(std::size_t index,
                                          const ChunkSummary& so_far) const noexcept {
    return table_[index].arrivals.load(std::memory_order_acquire) != 0 &&
           first_tokens(concat(prefix_.summary, so_far)).ended;
  }

  // The reader of chunk `index` arrives; the second to arrive at a chunk
  // joins it and every chunk after it that is done.
  void arrive(std::size_t index) noexcept {
    while (table_[index].arrivals.fetch_add(1, std::memory_order_acq_rel) != 0) {
      const ChunkResult& result = table_[index];
      prefix_.join(result.summary);
      if (!first_tokens(prefix_.summary).ended) {
        prefix_.error = result.error;
        prefix_.at_end = result.ended;
      }
      if (prefix_.finished()) {
        needed_up_to(index);
        return;
      }
      ++index;
      if (index == table_.size()) {
        return;
      }
    }
  }

  const File& file_;
  ReadPrefix& prefix_;
  std::uint64_t begin_;
  std::uint64_t end_;
  std::uint64_t chunk_size_;
  std::span<ChunkResult> table_;
  const ByteScanner& scanner_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> last_needed_;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_CHUNKED_READ_HPP
