#ifndef DIGITSUM_READ_THREAD_CREW_HPP
#define DIGITSUM_READ_THREAD_CREW_HPP

#include <concepts>
#include <cstddef>

namespace digitsum {

// The threads a reader may start, the lock they share and how they wait
// under it: the system's, or in tests threads that are refused on demand
// and counted as they wait.
//
// start(seat, run, argument) runs run(argument) on a new thread, which
// takes the numbered seat (from 0, one thread per seat), and returns
// whether it could; run's result means nothing, and its type is that of
// a POSIX thread's start routine, so that the system's threads need no
// record of their own to start it. Nobody joins the thread: it ends when
// run returns, or with the process. Each seat may be placed on a CPU of
// its own.
//
// Crew::Lock and Crew::Signal are made from the crew, and may outlive it
// as long as the threads that use them. lock() and unlock() are a mutex's;
// signal.wait(lock), called with the lock held, releases it, sleeps until
// the signal is woken (or for no reason: callers check again), and takes
// it again; wake_all() wakes every thread waiting on the signal.
template <class Crew>
concept ThreadCrew = requires(Crew& crew, std::size_t seat, void* (*run)(void*) noexcept,
                              void* argument, typename Crew::Lock& lock,
                              typename Crew::Signal& signal) {
  { crew.start(seat, run, argument) }
  noexcept->std::same_as<bool>;
  requires std::constructible_from<typename Crew::Lock, Crew&>;
  requires std::constructible_from<typename Crew::Signal, Crew&>;
  { lock.lock() }
  noexcept;
  { lock.unlock() }
  noexcept;
  { signal.wait(lock) }
  noexcept;
  { signal.wake_all() }
  noexcept;
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_THREAD_CREW_HPP
