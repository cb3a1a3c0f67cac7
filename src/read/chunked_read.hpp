#ifndef DIGITSUM_READ_CHUNKED_READ_HPP
#define DIGITSUM_READ_CHUNKED_READ_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "read/read_run.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace digitsum {

// What a reader is to read: `size` bytes from offset `at`, a block at a
// time (read_range).
struct Claim {
  std::uint64_t at = 0;
  std::size_t size = 0;
};

// The bytes [prefix.at(), end) of a file, read by several readers at once
// and joined in order onto `prefix`: which reader reads what, and what has
// been read. It makes no read itself and knows nothing of threads: each
// reader asks next() for a read, makes it, and hands the result to
// complete(), and whoever calls either holds the one lock that guards the
// whole object.
//
// The bytes past the prefix are cut into runs, consecutive in the file,
// each read in order by at most one reader: the first run a block at a
// time, so that the prefix moves with each block, the others four blocks
// at a time, each block a read of its own, so that the lock is taken once
// for the four. A run's bytes read so far are summarised; those of the
// first run are joined onto the prefix as soon as they are read, and a run
// is dropped once joined to its end. So the prefix is always the summary
// of the file's first bytes in order (concat is exact, chunk_summary.cpp
// shows why), and the read is finished, as a reader in order is, as soon
// as that summary settles the tokens, or the run it reaches failed or met
// the end there: the failure or end of a run further on counts only once
// the prefix reaches it. Every read is of whole blocks from where a reader
// in order stands, so a fault anywhere inside a read fails both readers'
// read alike.
//
// Which reader reads what only decides how fast the prefix grows and how
// much is read in vain, never what is joined:
// - A reader goes on with its run, a read at a time.
// - A reader without one takes, in turn: a run that nobody reads, the next
//   chunk within the window, the rest of the first run that has bytes
//   past the blocks its reader is reading now (its reader stops at them),
//   or, with nothing else to read, the first run itself (below).
// - The first run's reader may be slow: descheduled, sharing a CPU, or
//   stalled. A reader that has made two reads while the prefix did not
//   move, or has nothing else to read, takes the first run over from where
//   the prefix stands, and reads again the first block of the read its
//   reader is inside of, a block a reader in order reads: whichever of the
//   two comes back first counts, and the other is dropped. The new reader
//   goes on from there, a block at a time, and nobody else takes those
//   bytes while the old read is out; so no byte is in more than two
//   readers' hands, and a byte is read twice only where the prefix stood
//   with the tokens not settled, a byte a reader in order reads too.
// - Nothing at or past the point where a run settles the tokens on its
//   own, fails or ends is read.
//
// The window. A new chunk k is taken only while k < j + min(window, ramp +
// j), j the first chunk not joined to its end, and the window is two
// chunks for each reader (at most plan.window): so the bytes read past the
// prefix are at most a window of chunks and, since j chunks are joined,
// the bytes read in all at most twice those joined plus `ramp` chunks,
// besides the blocks read again, which are fewer than a reader in order
// reads.
class ChunkedRead {
 public:
  // Readers are numbered from 0; at most kMaxThreads.
  static constexpr std::size_t kNobody = std::numeric_limits<std::size_t>::max();
  // Blocks a reader reads at a time, but in the first run.
  static constexpr std::uint64_t kBlocksAtATime = 4;

  // Reads up to `end` in chunks of plan.chunk_size (the last may be
  // shorter) in blocks of `block_size`, within the plan's window and ramp.
  ChunkedRead(const ReadPrefix& prefix, std::uint64_t end, const ReadPlan& plan,
              std::size_t block_size) noexcept
      : prefix_(prefix),
        begin_(prefix.at()),
        end_(end),
        needed_end_(end),
        chunk_size_(std::max<std::uint64_t>(plan.chunk_size, 1)),
        block_size_(std::max<std::size_t>(block_size, 1)),
        window_(std::clamp<std::size_t>(plan.window, 1, kMaxWindow)),
        ramp_(std::clamp<std::size_t>(plan.ramp, 1, window_)),
        next_chunk_at_(begin_) {
    finish_if_done();
  }

  // The reader `seat` will ask for reads: the window grows by its share.
  // One that never comes, as its thread could not start, is taken away.
  void add_reader(std::size_t seat) noexcept {
    ++readers_;
    seats_[seat] = {joined_, 0};
  }
  void remove_reader() noexcept { --readers_; }

  // Whether no read is needed any more: the prefix has finished, or has
  // reached `end`.
  [[nodiscard]] bool finished() const noexcept { return finished_; }

  // What is joined so far; final once finished().
  [[nodiscard]] const ReadPrefix& prefix() const noexcept { return prefix_; }

  // The next read for reader `seat`, which has none in hand, or none while
  // there is nothing for it to read now.
  [[nodiscard]] std::optional<Claim> next(std::size_t seat) noexcept {
    if (finished_) {
      return std::nullopt;
    }
    const std::size_t mine = run_of(seat);
    if (seats_[seat].quiet >= kStuckAfter) {
      if (const std::optional<Claim> taken = read_front_again(seat, mine)) {
        return taken;
      }
    }
    if (mine != kNone && left(run(mine)) != 0) {
      return claim_next(run(mine));
    }
    leave(mine);
    for (std::size_t i = 0; i < count_; ++i) {
      if (Run& r = run(i); r.reader == kNobody && left(r) != 0) {
        r.reader = seat;
        return claim_next(r);
      }
    }
    if (next_chunk_at_ < std::min(end_, needed_end_) && next_chunk_at_ < window_end() &&
        count_ < kMaxRuns) {
      const std::uint64_t stop = std::min(end_, next_chunk_at_ + chunk_size_);
      Run& r = push(fresh(next_chunk_at_, stop));
      next_chunk_at_ = stop;
      r.reader = seat;
      return claim_next(r);
    }
    if (const std::optional<Claim> rest = take_over_rest(seat)) {
      return rest;
    }
    return read_front_again(seat, kNone);
  }

  // Reader `seat` read `claim`, which gave `got`: the bytes it read from
  // claim.at, and how the reading stopped if it stopped short. Of blocks
  // read twice, the first result counts and the other is dropped; so is
  // the result of a reader whose run was taken over.
  void complete(std::size_t seat, const Claim& claim, const ReadRun& got) noexcept {
    const std::uint64_t window = window_end();
    const std::size_t i = run_read_by(seat, claim);
    // A read taken over is back: its bytes are nobody else's now.
    for (std::size_t k = 0; k < count_; ++k) {
      if (run(k).was_reader == seat) {
        run(k).was_reader = kNobody;
      }
    }
    if (i != kNone) {
      Run& r = run(i);
      r.in_flight = 0;
      r.read_again = false;
      r.done.summary = concat(r.done.summary, got.summary);
      r.at += got.summary.size;
      r.done.error = got.error;
      r.done.ended = got.ended;
      if (r.done.error != 0 || r.done.ended || settles(r.done.summary)) {
        needed_end_ = std::min(needed_end_, r.at);
      }
      join();
    }
    Seat& me = seats_[seat];
    me.quiet = joined_ == me.seen_joined ? me.quiet + 1 : 0;
    me.seen_joined = joined_;
    news_ = news_ || finished_ || window_end() != window;
  }

  // Whether readers that found nothing to read may find something now, or
  // the read has finished, since this was last asked.
  [[nodiscard]] bool take_news() noexcept {
    const bool news = news_;
    news_ = false;
    return news;
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  // The chunks of a window and the runs cut from them for takers.
  static constexpr std::size_t kMaxRuns = kMaxWindow + kMaxThreads;
  // Reads a reader makes while the prefix stands still before it takes the
  // prefix's reader for stuck.
  static constexpr unsigned kStuckAfter = 2;

  struct Run {
    std::uint64_t start = 0;  // its first byte not joined
    std::uint64_t at = 0;     // its next byte to read: [start, at) is in `done`
    std::uint64_t stop = 0;   // where it ends
    ReadRun done;             // the bytes read and not joined, and how reading stopped
    std::size_t reader = kNobody;
    // Its reader is reading this many bytes from `at`, if not 0.
    std::size_t in_flight = 0;
    // The reader it was taken from, while that one is still inside its
    // read, of the bytes from the `at` of then up to `was_end`; the bytes
    // `reader` reads again from `at`, which count for whichever comes back
    // first while read_again holds.
    std::size_t was_reader = kNobody;
    std::uint64_t was_end = 0;
    bool read_again = false;
  };

  // What each reader has seen of the prefix: where it ended, which only
  // grows; `quiet` counts the reader's reads since it last moved.
  struct Seat {
    std::uint64_t seen_joined = 0;
    unsigned quiet = 0;
  };

  [[nodiscard]] Run& run(std::size_t i) noexcept { return runs_[(head_ + i) % kMaxRuns]; }

  [[nodiscard]] std::size_t run_of(std::size_t seat) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      if (run(i).reader == seat) {
        return i;
      }
    }
    return kNone;
  }

  // The run whose bytes from `at` are the read `claim` of reader `seat`,
  // its own or the one it was inside of when the run was taken over, while
  // neither has come back.
  [[nodiscard]] std::size_t run_read_by(std::size_t seat, const Claim& claim) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      const Run& r = run(i);
      const bool own = r.reader == seat && r.in_flight == claim.size && r.in_flight != 0;
      const bool taken = r.read_again && r.was_reader == seat;
      if (r.at == claim.at && (own || taken)) {
        return i;
      }
    }
    return kNone;
  }

  // Where the bytes of `r` that nobody has in hand begin: past those its
  // reader reads, and past the read of the reader it was taken from, while
  // that one is still inside it.
  [[nodiscard]] static std::uint64_t in_hands_to(const Run& r) noexcept {
    const std::uint64_t own = r.at + r.in_flight;
    return r.was_reader != kNobody ? std::max(own, r.was_end) : own;
  }

  [[nodiscard]] static bool over(const Run& r) noexcept {
    return r.done.error != 0 || r.done.ended || r.at == r.stop;
  }

  // The bytes of `r` still to be read, past those in flight.
  [[nodiscard]] std::uint64_t left(const Run& r) const noexcept {
    const std::uint64_t from = r.at + r.in_flight;
    const std::uint64_t to = std::min(r.stop, needed_end_);
    return over(r) || from >= to ? 0 : to - from;
  }

  // The next read of run `r`: a block for the first run, four for others,
  // but no further than is needed, in whole blocks, and no further than
  // the run.
  [[nodiscard]] Claim claim_next(Run& r) noexcept {
    const std::uint64_t blocks = &r == &run(0) ? 1 : kBlocksAtATime;
    const std::uint64_t needed = divide_up(std::min(r.stop, needed_end_) - r.at, block_size_);
    const std::uint64_t size = std::min(blocks, needed) * block_size_;
    r.in_flight = static_cast<std::size_t>(std::min(size, r.stop - r.at));
    return {r.at, r.in_flight};
  }

  // The first chunk past the window: j + min(window, ramp + j), window
  // two chunks for each reader.
  [[nodiscard]] std::uint64_t window_end() const noexcept {
    const std::uint64_t j = (joined_ - begin_) / chunk_size_;
    const std::uint64_t window =
        std::min<std::uint64_t>(window_, std::uint64_t{kWindowPerThread} * readers_);
    return begin_ + (j + std::min<std::uint64_t>(window, ramp_ + j)) * chunk_size_;
  }

  // Run `i`, if any, loses its reader; what is left of it is for the next
  // reader that looks.
  void leave(std::size_t i) noexcept {
    if (i != kNone) {
      run(i).reader = kNobody;
      news_ = news_ || left(run(i)) != 0;
    }
  }

  [[nodiscard]] static Run fresh(std::uint64_t start, std::uint64_t stop) noexcept {
    Run r;
    r.start = start;
    r.at = start;
    r.stop = stop;
    return r;
  }

  Run& push(const Run& r) noexcept {
    Run& slot = run(count_);
    slot = r;
    ++count_;
    return slot;
  }

  // Reader `seat` takes over the first run, whose reader is inside a read
  // of bytes that are in nobody else's hands, and reads the first block of
  // it again. Its own run `mine`, if it has one, is left for the next
  // taker.
  [[nodiscard]] std::optional<Claim> read_front_again(std::size_t seat, std::size_t mine) noexcept {
    if (count_ == 0) {
      return std::nullopt;
    }
    Run& front = run(0);
    if (front.reader == seat || front.reader == kNobody || front.in_flight == 0 ||
        (front.was_reader != kNobody && front.at < front.was_end) || front.at >= needed_end_) {
      return std::nullopt;
    }
    leave(mine);
    seats_[seat].quiet = 0;
    front.was_reader = front.reader;
    front.was_end = front.at + front.in_flight;
    front.reader = seat;
    front.read_again = true;
    // Where the prefix stands, with the tokens not settled: a block a
    // reader in order reads. Either result is that block's bytes first.
    front.in_flight = std::min(front.in_flight, block_size_);
    return Claim{front.at, front.in_flight};
  }

  // The rest of the first run with bytes past those in hand: its reader
  // stops at them.
  [[nodiscard]] std::optional<Claim> take_over_rest(std::size_t seat) noexcept {
    if (count_ == kMaxRuns) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      const Run& r = run(i);
      const std::uint64_t cut = in_hands_to(r);
      if (r.reader == kNobody || over(r) || cut >= std::min(r.stop, needed_end_)) {
        continue;
      }
      // Those after it move up one place to make room.
      for (std::size_t k = count_; k > i + 1; --k) {
        run(k) = run(k - 1);
      }
      ++count_;
      Run& rest = run(i + 1);
      rest = fresh(cut, run(i).stop);
      run(i).stop = cut;
      rest.reader = seat;
      return claim_next(rest);
    }
    return std::nullopt;
  }

  // Joins what the first runs have read onto the prefix, dropping each run
  // once joined to its end, until one has nothing read yet or the prefix
  // finishes.
  void join() noexcept {
    while (count_ != 0 && !finished_) {
      Run& front = run(0);
      const bool ended = over(front);
      if (front.at == front.start && !ended) {
        break;
      }
      prefix_.join(front.done);
      joined_ = front.at;
      if (ended) {
        head_ = (head_ + 1) % kMaxRuns;
        --count_;
        news_ = true;
      } else {
        front.start = front.at;
        front.done = {};
      }
      finish_if_done();
    }
  }

  void finish_if_done() noexcept {
    finished_ = finished_ || prefix_.finished() || prefix_.at() >= end_;
  }

  ReadPrefix prefix_;
  std::uint64_t begin_;
  std::uint64_t end_;
  // Nothing at or past it is needed.
  std::uint64_t needed_end_;
  std::uint64_t chunk_size_;
  std::size_t block_size_;
  std::size_t window_;
  std::size_t ramp_;
  std::uint64_t next_chunk_at_;
  std::uint64_t joined_ = begin_;
  bool finished_ = false;
  bool news_ = false;
  std::size_t readers_ = 0;
  std::array<Seat, kMaxThreads> seats_{};
  std::array<Run, kMaxRuns> runs_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_CHUNKED_READ_HPP
