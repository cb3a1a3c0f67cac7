#ifndef DIGITSUM_READ_MEMORY_SOURCE_HPP
#define DIGITSUM_READ_MEMORY_SOURCE_HPP

#include <concepts>
#include <cstddef>
#include <span>

namespace digitsum {

// Memory a reader may ask for once: the system's, or in tests memory that
// is short or refused on demand.
//
// get(size) returns at most `size` bytes, aligned for any object, or none
// when the memory cannot be had. The reader's threads may still use them
// after the read has returned its result, so they must stay valid until
// every thread it started has ended: in the program, until the process
// exits.
template <class Memory>
concept MemorySource = requires(Memory& memory, std::size_t size) {
  { memory.get(size) }
  noexcept->std::same_as<std::span<char>>;
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_MEMORY_SOURCE_HPP
