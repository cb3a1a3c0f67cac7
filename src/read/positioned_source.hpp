#ifndef DIGITSUM_READ_POSITIONED_SOURCE_HPP
#define DIGITSUM_READ_POSITIONED_SOURCE_HPP

#include "core/transfer.hpp"

#include <concepts>
#include <cstdint>
#include <span>

namespace digitsum {

// A file read at offsets: a regular file's descriptor, or a file made up in
// tests (or a view of one, where a copy is kept).
//
// read_at(buffer, offset) stores at most buffer.size() bytes of the file
// from `offset` and returns how many, 0 only when the file ends at
// `offset`, or, for a read that failed, the error. It may store fewer than
// asked while more are there, and it may be called by several threads at
// once.
template <class File>
concept PositionedSource = requires(const File& file, std::span<char> buffer,
                                    std::uint64_t offset) {
  { file.read_at(buffer, offset) }
  noexcept->std::same_as<Transfer>;
};

}  // namespace digitsum

#endif  // DIGITSUM_READ_POSITIONED_SOURCE_HPP
