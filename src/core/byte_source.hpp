#ifndef DIGITSUM_CORE_BYTE_SOURCE_HPP
#define DIGITSUM_CORE_BYTE_SOURCE_HPP

#include <concepts>
#include <cstddef>
#include <span>

namespace digitsum {

// Where input bytes come from: a file descriptor, or memory in tests.
//
// read_some(buffer) stores the bytes that are available now, at most
// buffer.size() of them, waiting only while there are none, and returns how
// many it stored. 0 means that no more will come: the end of input, or a
// failed read. error() tells the two apart: 0 while every read has
// succeeded, and after a failed read the system's code for why it failed:
// an errno value on POSIX, a Win32 error code on Windows.
template <class Source>
concept ByteSource = requires(Source& source, const Source& held, std::span<char> buffer) {
  { source.read_some(buffer) } -> std::same_as<std::size_t>;
  { held.error() }
  noexcept->std::same_as<int>;
};

}  // namespace digitsum

#endif  // DIGITSUM_CORE_BYTE_SOURCE_HPP
