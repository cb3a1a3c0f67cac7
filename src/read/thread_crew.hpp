#ifndef DIGITSUM_READ_THREAD_CREW_HPP
#define DIGITSUM_READ_THREAD_CREW_HPP

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace digitsum {

// The threads a reader may start, and how they sleep: the system's, or in
// tests threads that are refused on demand and counted as they sleep.
//
// start(seat, run, argument) runs run(argument) on a new thread, which
// takes the numbered seat, and returns whether it could; a seat is taken by
// one thread at a time. join(seat) waits until that thread has returned.
// Seats are numbered from 1, as the threads a reader plans (0 is the
// caller's own), and start and join for one seat come from one thread.
//
// wait(word, seen) sleeps, without spinning, while `word` holds `seen`; it
// may also return early, so callers check again. wake(word) wakes every
// thread asleep on `word`; a change to `word` made before it is seen by
// every thread it wakes.
template <class Crew>
concept ThreadCrew = requires(Crew& crew, std::size_t seat, void (*run)(void*) noexcept,
                              void* argument, std::atomic<std::uint32_t>& word,
                              std::uint32_t seen) {
  { crew.start(seat, run, argument) }
  noexcept->std::same_as<bool>;
  { crew.join(seat) }
  noexcept;
  { crew.wait(word, seen) }
  noexcept;
  { crew.wake(word) }
  noexcept;
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_THREAD_CREW_HPP
