#ifndef DIGITSUM_READ_PARALLEL_READ_HPP
#define DIGITSUM_READ_PARALLEL_READ_HPP

#include "core/chunk_summary.hpp"
#include "core/transfer.hpp"
#include "read/chunked_read.hpp"
#include "read/memory_source.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "read/thread_crew.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>

namespace digitsum {

// How many CPUs the threads may use, asked for only when they are about
// to start: on Linux it reads the control groups' files.
using CpuCount = std::size_t (*)() noexcept;

namespace parallel_read_detail {

// What the threads of one read share, in the memory the read asks for:
// a copy of the file, the read's state and the lock that guards it, and
// each thread's seat and buffer.
//
// The caller starts the threads, then only waits: it reads nothing while
// they do, so no read it makes can be one a reader in order would not
// make. Once the state has finished, the caller takes the prefix and goes
// on, whatever the threads are doing. A thread still inside a read then
// finds the read finished when it comes back, and returns; one that never
// comes back ends with the process. None of them touches anything but
// this memory, which stays valid until every thread has ended (see
// MemorySource), and the file.
template <PositionedSource File, ThreadCrew Crew>
requires std::copy_constructible<File>
class Shared {
 public:
  // Bytes for the state and `threads` buffers of `block_size` bytes.
  [[nodiscard]] static constexpr std::size_t size_for(std::size_t threads,
                                                      std::size_t block_size) noexcept {
    return buffers_at() + threads * block_size;
  }

  // Made at the start of `memory`, of size_for(threads, block_size) bytes
  // at least.
  Shared(std::span<char> memory, std::size_t threads, const File& file, const ReadPrefix& prefix,
         std::uint64_t end, const ReadPlan& plan, std::size_t block_size, Crew& crew,
         const ByteScanner& scanner) noexcept
      : file_(file),
        scanner_(scanner),
        lock_(crew),
        readers_(crew),
        caller_(crew),
        read_(prefix, end, plan, block_size) {
    for (std::size_t seat = 0; seat < threads; ++seat) {
      seats_[seat] = {this, seat, memory.subspan(buffers_at() + seat * block_size, block_size)};
    }
  }

  // Starts up to `threads` threads, stopping early once no read is needed
  // or a start is refused; returns how many started.
  std::size_t start(Crew& crew, std::size_t threads) noexcept {
    std::size_t started = 0;
    while (started < threads) {
      lock_.lock();
      const bool needed = !read_.finished();
      if (needed) {
        read_.add_reader(started);
      }
      lock_.unlock();
      if (!needed) {
        break;
      }
      if (!crew.start(started, &Seat::work, &seats_[started])) {
        lock_.lock();
        read_.remove_reader();
        lock_.unlock();
        break;
      }
      ++started;
    }
    return started;
  }

  // Waits until the read has finished, and returns what was joined.
  [[nodiscard]] ReadPrefix result() noexcept {
    lock_.lock();
    while (!read_.finished()) {
      caller_.wait(lock_);
    }
    const ReadPrefix prefix = read_.prefix();
    lock_.unlock();
    return prefix;
  }

 private:
  struct Seat {
    Shared* shared = nullptr;
    std::size_t number = 0;
    std::span<char> buffer;

    // A thread's life: it asks for bytes to read, reads them without the
    // lock, and hands in what it read, until the read has finished.
    static void* work(void* argument) noexcept {
      const Seat& seat = *static_cast<const Seat*>(argument);
      Shared& shared = *seat.shared;
      shared.lock_.lock();
      for (;;) {
        const std::optional<Claim> claim = shared.read_.next(seat.number);
        shared.tell();
        if (!claim) {
          if (shared.read_.finished()) {
            break;
          }
          shared.readers_.wait(shared.lock_);
          continue;
        }
        shared.lock_.unlock();
        const ReadRun got =
            read_range(shared.file_, seat.buffer, claim->at, claim->size, shared.scanner_);
        shared.lock_.lock();
        shared.read_.complete(seat.number, *claim, got);
      }
      shared.lock_.unlock();
      return nullptr;
    }
  };

  [[nodiscard]] static constexpr std::size_t buffers_at() noexcept {
    // A cache line: see the caller's block.
    constexpr std::size_t kAlign = 64;
    return (sizeof(Shared) + kAlign - 1) / kAlign * kAlign;
  }

  // Wakes whoever may go on: the threads with nothing to read when there
  // may be something now, and the caller once the read has finished.
  void tell() noexcept {
    if (read_.take_news()) {
      readers_.wake_all();
      if (read_.finished()) {
        caller_.wake_all();
      }
    }
  }

  File file_;
  const ByteScanner& scanner_;
  typename Crew::Lock lock_;
  typename Crew::Signal readers_;  // threads with nothing to read wait here
  typename Crew::Signal caller_;   // the caller waits here for the result
  ChunkedRead read_;
  std::array<Seat, kMaxThreads> seats_{};
};

// Reads [prefix.at(), end) with the plan's threads, as many as the CPUs
// from `cpus` and the memory from `memory` leave room for, and joins what
// they read onto `prefix`; with room for fewer than two, leaves it to be
// read in order.
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
requires std::copy_constructible<File>
void read_chunks(const File& file, ReadPrefix& prefix, std::uint64_t end, const ReadPlan& plan,
                 std::size_t block_size, Memory& memory, Crew& crew, const ByteScanner& scanner,
                 CpuCount cpus) noexcept {
  using Team = Shared<File, Crew>;
  std::size_t threads = std::min({plan.threads, kMaxThreads, cpus()});
  if (threads < 2 || plan.chunk_size == 0 || block_size == 0) {
    return;
  }
  const std::span<char> room = memory.get(Team::size_for(threads, block_size));
  if (room.size() < Team::size_for(2, block_size)) {
    return;
  }
  threads = std::min(threads, (room.size() - Team::size_for(0, block_size)) / block_size);
  Team* const team =
      new (room.data()) Team(room, threads, file, prefix, end, plan, block_size, crew, scanner);
  if (team->start(crew, threads) != 0) {
    prefix = team->result();
  }
}

}  // namespace parallel_read_detail

// The bytes a read with `threads` threads asks `memory` for, in blocks of
// `block_size` bytes.
template <PositionedSource File, ThreadCrew Crew>
requires std::copy_constructible<File>
[[nodiscard]] constexpr std::size_t workspace_size(std::size_t threads,
                                                   std::size_t block_size) noexcept {
  return parallel_read_detail::Shared<File, Crew>::size_for(threads, block_size);
}

// Reads the first two tokens of `file` from offset `from`, whose measured
// size is `size`, as a reader in order would, but with several threads as
// `plan` says (plan_read). The first `plan.alone` bytes, at least a block,
// are read alone in order into `block`, so tokens that end early start no
// thread and ask for no memory; then threads read the file up to `size`
// in chunks, in buffers of their own in memory from `memory`, a copy of
// `file` each, bounded by the CPUs `cpus` counts once they are about to
// start; then whatever is left (bytes past `size`, as the file grew, or
// all of it when there was no room for threads) is read in order. A file
// that ends before `size` ends where a read first found its end. When the
// tokens settle in a block read in order, `block` keeps it, and the
// result says which of its bytes follow the tokens.
//
// It returns once the tokens are settled, or the read failed or met the
// end where a reader in order would: threads still inside reads that are
// not needed go on without it (see Shared).
template <PositionedSource File, ThreadCrew Crew, MemorySource Memory>
requires std::copy_constructible<File>
[[nodiscard]] InputTokens read_tokens_at(const File& file, std::uint64_t from, std::uint64_t size,
                                         std::span<char> block, const ReadPlan& plan,
                                         Memory& memory, Crew& crew, const ByteScanner& scanner,
                                         CpuCount cpus) noexcept {
  InOrderRead read(from);
  const auto read_in_order = [&] {
    read.add(block, file.read_at(block, read.prefix.at()), scanner);
  };
  do {
    read_in_order();
  } while (!read.prefix.finished() && read.prefix.at() - from < plan.alone &&
           read.prefix.at() < size);
  if (!read.prefix.finished() && read.prefix.at() < size && plan.threads > 1) {
    read.leave_block();
    parallel_read_detail::read_chunks(file, read.prefix, size, plan, block.size(), memory, crew,
                                      scanner, cpus);
  }
  while (!read.prefix.finished()) {
    read_in_order();
  }
  return read.result();
}

}  // namespace digitsum

#endif  // DIGITSUM_READ_PARALLEL_READ_HPP
