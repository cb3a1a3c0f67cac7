#ifndef DIGITSUM_TESTS_SYNTHETIC_FILE_HPP
#define DIGITSUM_TESTS_SYNTHETIC_FILE_HPP

// A file made up from a short description, for the readers that read at
// offsets: runs of bytes, each a pattern repeated to a length, computed from
// the offset, so that a file of 2^40 bytes costs no memory. It fails, ends
// early, reads short or holds a read on demand, and counts what was read
// of it, and what was read more than once.

#include "core/byte_source.hpp"
#include "core/transfer.hpp"
#include "read/positioned_source.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace digitsum::testing_support {

// `length` bytes of `pattern` over and over, from its first byte at the
// run's start.
struct Run {
  std::string pattern;
  std::uint64_t length = 0;
};

inline Run text(std::string bytes) {
  const std::uint64_t length = bytes.size();
  return {std::move(bytes), length};
}
inline Run repeat(std::string pattern, std::uint64_t length) {
  return {std::move(pattern), length};
}
// The six white-space bytes in turn.
inline Run spaces(std::uint64_t length) { return repeat(" \t\n\v\f\r", length); }
// Digits whose period (11) is not a divisor of any block or chunk size, so
// that a byte dropped or repeated anywhere shifts the digits after it.
inline Run digits(std::uint64_t length) { return repeat("12345678907", length); }
// Bytes that are neither digits nor white space.
inline Run junk(std::uint64_t length) { return repeat("x-", length); }

// What can go wrong, and where.
struct Faults {
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  // Reads stop short before this offset, and a read at it fails with
  // `error`, as at an unreadable sector.
  std::uint64_t fail_at = kNever;
  // A read whose bytes would hold this offset fails with `error`, reading
  // nothing, as a device that fails a whole request does.
  std::uint64_t fail_within = kNever;
  // The read of this number (from 1) fails with `error`.
  std::uint64_t fail_on_call = kNever;
  int error = EIO;
  // The file ends here, before its described length: it has shrunk, from
  // the read of number `end_from_call` on (from the first, unless set).
  std::uint64_t end_at = kNever;
  std::uint64_t end_from_call = 1;
  // No read gives more than this.
  std::size_t most_per_read = std::numeric_limits<std::size_t>::max();
  // Once this many bytes are read in all, every read fails (EFBIG) and the
  // file says it was overrun: a reader that should stop long before never
  // takes a test through all of a huge file.
  std::uint64_t budget = kNever;
};

class SyntheticFile {
 public:
  explicit SyntheticFile(std::vector<Run> runs, Faults faults = {}) : faults_(faults) {
    std::uint64_t at = 0;
    for (Run& run : runs) {
      if (run.length != 0) {
        starts_.push_back(at);
        at += run.length;
        // The pattern over and over, a whole number of times and at least
        // kTile bytes, so that bytes are copied out in long pieces.
        std::string tile;
        while (tile.size() < kTile) {
          tile += run.pattern;
        }
        tiles_.push_back(std::move(tile));
        runs_.push_back(std::move(run));
      }
    }
    length_ = at;
  }

  // Bytes described: the file's length unless it ends early.
  [[nodiscard]] std::uint64_t length() const { return length_; }

  [[nodiscard]] Transfer read_at(std::span<char> buffer, std::uint64_t offset) const noexcept {
    const std::uint64_t call = calls_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (call == faults_.fail_on_call || offset == faults_.fail_at ||
        (offset <= faults_.fail_within && faults_.fail_within - offset < buffer.size())) {
      return {0, faults_.error};
    }
    if (bytes_read_.load(std::memory_order_relaxed) >= faults_.budget) {
      overrun_.store(true);
      return {0, EFBIG};
    }
    std::uint64_t end = call >= faults_.end_from_call ? std::min(length_, faults_.end_at) : length_;
    if (offset < faults_.fail_at) {
      end = std::min(end, faults_.fail_at);
    }
    if (offset >= end) {
      return {0, 0};
    }
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>({buffer.size(), faults_.most_per_read, end - offset}));
    hold(offset, size);
    fill(buffer.first(size), offset);
    bytes_read_.fetch_add(size, std::memory_order_relaxed);
    count_again(offset, size);
    std::uint64_t reached = farthest_.load(std::memory_order_relaxed);
    while (reached < offset + size &&
           !farthest_.compare_exchange_weak(reached, offset + size, std::memory_order_relaxed)) {
    }
    return {size, 0};
  }

  [[nodiscard]] std::uint64_t bytes_read() const { return bytes_read_.load(); }
  // Bytes read by a read at an offset that an earlier read began at.
  [[nodiscard]] std::uint64_t bytes_read_again() const {
    const std::lock_guard lock(mutex_);
    return bytes_read_again_;
  }
  // The end of the farthest byte read.
  [[nodiscard]] std::uint64_t farthest() const { return farthest_.load(); }
  [[nodiscard]] bool overrun() const { return overrun_.load(); }

  // The first `reads` reads whose bytes hold `offset` wait, once they have
  // started, until the stall is released; returns the stall's number.
  std::size_t stall_at(std::uint64_t offset, std::size_t reads = 1) {
    const std::lock_guard lock(mutex_);
    stalls_.push_back({offset, reads});
    return stalls_.size() - 1;
  }
  // How many reads the stall holds now.
  [[nodiscard]] std::size_t stalled(std::size_t stall = 0) const {
    const std::lock_guard lock(mutex_);
    return stalls_.at(stall).holding;
  }
  void release(std::size_t stall) const {
    {
      const std::lock_guard lock(mutex_);
      stalls_.at(stall).released = true;
    }
    changed_.notify_all();
  }
  void release() const {
    {
      const std::lock_guard lock(mutex_);
      for (Stall& stall : stalls_) {
        stall.released = true;
      }
    }
    changed_.notify_all();
  }

 private:
  void fill(std::span<char> out, std::uint64_t offset) const noexcept {
    auto run = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                        starts_.begin() - 1);
    while (!out.empty()) {
      const std::string& pattern = runs_[run].pattern;
      const std::string& tile = tiles_[run];
      const std::uint64_t into = offset - starts_[run];
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), runs_[run].length - into));
      auto phase = static_cast<std::size_t>(into % pattern.size());
      for (std::size_t i = 0; i < count;) {
        const std::size_t piece = std::min(count - i, tile.size() - phase);
        std::copy_n(tile.begin() + static_cast<std::ptrdiff_t>(phase), piece,
                    out.begin() + static_cast<std::ptrdiff_t>(i));
        i += piece;
        phase = 0;
      }
      out = out.subspan(count);
      offset += count;
      ++run;
    }
  }

  void hold(std::uint64_t offset, std::size_t size) const {
    std::unique_lock lock(mutex_);
    for (Stall& stall : stalls_) {
      if (offset <= stall.at && stall.at - offset < size && !stall.released && stall.left != 0) {
        --stall.left;
        ++stall.holding;
        changed_.wait(lock, [&stall] { return stall.released; });
        --stall.holding;
        return;
      }
    }
  }

  void count_again(std::uint64_t offset, std::size_t size) const {
    const std::lock_guard lock(mutex_);
    if (!read_at_.insert(offset).second) {
      bytes_read_again_ += size;
    }
  }

  static constexpr std::size_t kTile = 4096;

  std::vector<Run> runs_;
  std::vector<std::string> tiles_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t length_ = 0;
  Faults faults_;
  mutable std::atomic<std::uint64_t> calls_{0};
  mutable std::atomic<std::uint64_t> bytes_read_{0};
  mutable std::atomic<std::uint64_t> farthest_{0};
  mutable std::atomic<bool> overrun_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  struct Stall {
    std::uint64_t at;
    std::size_t left;  // reads still to hold
    std::size_t holding = 0;
    bool released = false;
  };
  mutable std::deque<Stall> stalls_;
  mutable std::set<std::uint64_t> read_at_;
  mutable std::uint64_t bytes_read_again_ = 0;
};

// A SyntheticFile as a reader copies its file: a view of it, which must not
// outlive it.
class FileView {
 public:
  explicit FileView(const SyntheticFile& file) noexcept : file_(&file) {}
  [[nodiscard]] Transfer read_at(std::span<char> buffer, std::uint64_t offset) const noexcept {
    return file_->read_at(buffer, offset);
  }

 private:
  const SyntheticFile* file_;
};

static_assert(PositionedSource<FileView>);

// A file read in order from an offset, as a stream: what a reader in order
// sees of it.
template <PositionedSource File>
class InOrder {
 public:
  InOrder(const File& file, std::uint64_t from) : file_(file), at_(from) {}

  std::size_t read_some(std::span<char> buffer) {
    const Transfer got = file_.read_at(buffer, at_);
    error_ = got.error;
    at_ += got.bytes;
    return got.bytes;
  }
  [[nodiscard]] int error() const noexcept { return error_; }
  [[nodiscard]] std::uint64_t at() const { return at_; }

 private:
  const File& file_;
  std::uint64_t at_;
  int error_ = 0;
};

static_assert(ByteSource<InOrder<SyntheticFile>>);

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_SYNTHETIC_FILE_HPP
