#ifndef DIGITSUM_TESTS_TEST_RESOURCES_HPP
#define DIGITSUM_TESTS_TEST_RESOURCES_HPP

// Threads and memory for the parallel reader, refused on demand, and
// counted as they start, wait and finish.

#include "read/memory_source.hpp"
#include "read/read_plan.hpp"
#include "read/thread_crew.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace digitsum::testing_support {

// Threads of the standard library, as a reader's crew; its lock and
// signals hold no memory of their own, as the read never destroys them. It
// starts at most `allowed` threads in all and refuses the starts after
// them, as a system out of threads or memory would. It counts the threads
// waiting on its signals and those whose run has returned, so that a test
// can wait until every thread of a read is still; and a test must join
// them all (wait_until_finished) before what they use goes away. The read
// joins none, but the crew keeps them joinable: under Wine a thread
// detached before it first ran was seen never to run at all.
class TestCrew {
 public:
  class Signal;
  class Lock {
   public:
    explicit Lock(TestCrew& /*crew*/) {}
    void lock() noexcept { mutex_.lock(); }
    void unlock() noexcept { mutex_.unlock(); }

   private:
    friend class Signal;
    std::mutex mutex_;
  };

  class Signal {
   public:
    explicit Signal(TestCrew& crew) : crew_(crew) {}
    // The lock is the caller's before and after.
    void wait(Lock& lock) noexcept {
      std::unique_lock<std::mutex> held(lock.mutex_, std::adopt_lock);
      crew_.waiting_.fetch_add(1);
      condition_.wait(held);
      crew_.waiting_.fetch_sub(1);
      held.release();
    }
    void wake_all() noexcept { condition_.notify_all(); }

   private:
    TestCrew& crew_;
    std::condition_variable condition_;
  };

  explicit TestCrew(std::size_t allowed = kMaxThreads) : allowed_(allowed) {
    threads_.reserve(kMaxThreads);
  }
  TestCrew(const TestCrew&) = delete;
  TestCrew& operator=(const TestCrew&) = delete;
  ~TestCrew() { wait_until_finished(); }

  bool start(std::size_t seat, void* (*run)(void*) noexcept, void* argument) noexcept {
    if (asked_.fetch_add(1) >= allowed_ || seat >= kMaxThreads) {
      return false;
    }
    try {
      threads_.emplace_back([this, run, argument] {
        run(argument);
        finished_.fetch_add(1);
      });
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    started_.fetch_add(1);
    return true;
  }

  // Starts asked for, and those that ran.
  [[nodiscard]] std::size_t asked() const { return asked_.load(); }
  [[nodiscard]] std::size_t started() const { return started_.load(); }
  // Threads, the caller included, waiting on a signal now, and started
  // threads whose run has returned.
  [[nodiscard]] std::size_t waiting() const { return waiting_.load(); }
  [[nodiscard]] std::size_t finished() const { return finished_.load(); }

  // Joins every thread started; from the thread that started them, or
  // one that joined it.
  void wait_until_finished() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) {
        thread.join();
      }
    }
  }

 private:
  std::size_t allowed_;
  std::atomic<std::size_t> asked_{0};
  std::atomic<std::size_t> started_{0};
  std::atomic<std::size_t> waiting_{0};
  std::atomic<std::size_t> finished_{0};
  std::vector<std::thread> threads_;
};

static_assert(ThreadCrew<TestCrew>);

// Memory from the heap, as a reader's memory source, at most `room` bytes
// of it, valid while it lives.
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
