#ifndef DIGITSUM_CORE_THREAD_CREW_HPP
#define DIGITSUM_CORE_THREAD_CREW_HPP

#include <concepts>
#include <cstddef>

namespace digitsum {

// The threads a reader may start: the system's, or in tests threads that
// are refused on demand.
//
// start(seat, run, argument) runs run(argument) on a new thread, which
// takes the numbered seat, and returns whether it could; a seat is taken by
// one thread at a time. join(seat) waits until that thread has returned.
// Seats are numbered from 1, as the threads a reader plans (0 is the
// caller's own), and start and join for one seat come from one thread.
template <class Crew>
concept ThreadCrew = requires(Crew& crew, std::size_t seat, void (*run)(void*) noexcept,
                              void* argument) {
  { crew.start(seat, run, argument) }
  noexcept->std::same_as<bool>;
  { crew.join(seat) }
  noexcept;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_THREAD_CREW_HPP
