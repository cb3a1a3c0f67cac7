#ifndef DIGITSUM_TESTS_TEST_RESOURCES_HPP
#define DIGITSUM_TESTS_TEST_RESOURCES_HPP

// Threads and memory for the parallel reader, refused on demand, and
// counted as they start, sleep and finish.

#include "read/memory_source.hpp"
#include "read/read_plan.hpp"
#include "read/thread_crew.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace digitsum::testing_support {

// Threads of the standard library, as a reader's crew. It starts at most
// `allowed` threads in all and refuses the starts after them, as a system
// out of threads or memory would. It counts the threads asleep and those
// whose run has returned, so a test can wait until every thread of a read
// is still.
class TestCrew {
 public:
  explicit TestCrew(std::size_t allowed = kMaxThreads) : allowed_(allowed) {}

  bool start(std::size_t seat, void (*run)(void*) noexcept, void* argument) noexcept {
    if (asked_.fetch_add(1) >= allowed_) {
      return false;
    }
    try {
      threads_.at(seat) = std::thread([this, run, argument] {
        run(argument);
        finished_.fetch_add(1);
      });
    } catch (const std::system_error&) {
      return false;
    } catch (const std::out_of_range&) {
      return false;
    }
    started_.fetch_add(1);
    return true;
  }

  void join(std::size_t seat) noexcept { threads_[seat].join(); }

  // Sleeps while `word` holds `seen`, until the next wake(): under one
  // mutex, so that a thread counts as asleep exactly from the moment it
  // sleeps until a wake() has woken it, whenever it runs again.
  void wait(std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept {
    std::unique_lock lock(mutex_);
    if (word.load() != seen) {
      return;
    }
    const std::uint64_t epoch = wakes_;
    ++sleeping_;
    woken_.wait(lock, [&] { return wakes_ != epoch; });
  }
  void wake(std::atomic<std::uint32_t>& /*word*/) noexcept {
    {
      const std::lock_guard lock(mutex_);
      ++wakes_;
      sleeping_ = 0;
    }
    woken_.notify_all();
  }

  // Starts asked for, and those that ran.
  [[nodiscard]] std::size_t asked() const { return asked_.load(); }
  [[nodiscard]] std::size_t started() const { return started_.load(); }
  // Threads, the calling one included, asleep in wait() and not yet woken,
  // and started threads whose run has returned.
  [[nodiscard]] std::size_t sleeping() const {
    const std::lock_guard lock(mutex_);
    return sleeping_;
  }
  [[nodiscard]] std::size_t finished() const { return finished_.load(); }

 private:
  std::size_t allowed_;
  std::atomic<std::size_t> asked_{0};
  std::atomic<std::size_t> started_{0};
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  std::uint64_t wakes_ = 0;
  std::size_t sleeping_ = 0;
  std::atomic<std::size_t> finished_{0};
  std::array<std::thread, kMaxThreads> threads_;
};

static_assert(ThreadCrew<TestCrew>);

// Memory from the heap, as a reader's memory source, at most `room` bytes
// of it.
class TestMemory {
 public:
  explicit TestMemory(std::size_t room = std::numeric_limits<std::size_t>::max()) : room_(room) {}

  std::span<char> get(std::size_t size) noexcept {
    try {
      bytes_.resize(std::min(size, room_));
    } catch (const std::bad_alloc&) {
      return {};
    }
    return bytes_;
  }

 private:
  std::size_t room_;
  std::vector<char> bytes_;
};

static_assert(MemorySource<TestMemory>);

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_TEST_RESOURCES_HPP
