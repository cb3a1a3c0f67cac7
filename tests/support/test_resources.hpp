#ifndef DIGITSUM_TESTS_TEST_RESOURCES_HPP
#define DIGITSUM_TESTS_TEST_RESOURCES_HPP

// Threads and memory for the parallel reader, refused on demand.

#include "core/memory_source.hpp"
#include "core/read_plan.hpp"
#include "core/thread_crew.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace digitsum::testing_support {

// Threads of the standard library, as a reader's crew. It starts at most
// `allowed` threads in all and refuses the starts after them, as a system
// out of threads or memory would.
class TestCrew {
 public:
  explicit TestCrew(std::size_t allowed = kMaxThreads) : allowed_(allowed) {}

  bool start(std::size_t seat, void (*run)(void*) noexcept, void* argument) noexcept {
    if (asked_.fetch_add(1) >= allowed_) {
      return false;
    }
    try {
      threads_.at(seat) = std::thread(run, argument);
    } catch (const std::system_error&) {
      return false;
    } catch (const std::out_of_range&) {
      return false;
    }
    started_.fetch_add(1);
    return true;
  }

  void join(std::size_t seat) noexcept { threads_[seat].join(); }

  // Starts asked for, and those that ran.
  [[nodiscard]] std::size_t asked() const { return asked_.load(); }
  [[nodiscard]] std::size_t started() const { return started_.load(); }

 private:
  std::size_t allowed_;
  std::atomic<std::size_t> asked_{0};
  std::atomic<std::size_t> started_{0};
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
