#ifndef DIGITSUM_TESTS_SCRIPTED_SOURCE_HPP
#define DIGITSUM_TESTS_SCRIPTED_SOURCE_HPP

#include "core/byte_source.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <utility>

namespace digitsum::testing_support {

// A ByteSource that hands out its input in the pieces it was given, as a
// pipe would: each read returns at most one piece (cut to the buffer), then
// the end of input, or, given a non-zero `error`, a read that fails with it.
// It counts reads, including those made after it reported the end.
class ScriptedSource {
 public:
  explicit ScriptedSource(std::deque<std::string> pieces, int error = 0)
      : pieces_(std::move(pieces)), error_at_end_(error) {}

  std::size_t read_some(std::span<char> buffer) {
    ++reads_;
    if (pieces_.empty()) {
      ++reads_after_end_;
      error_ = error_at_end_;
      return 0;
    }
    std::string& piece = pieces_.front();
    const std::size_t size = std::min(piece.size(), buffer.size());
    std::copy_n(piece.begin(), size, buffer.begin());
    piece.erase(0, size);
    if (piece.empty()) {
      pieces_.pop_front();
    }
    return size;
  }

  [[nodiscard]] int error() const noexcept { return error_; }
  [[nodiscard]] int reads() const { return reads_; }
  [[nodiscard]] int reads_after_end() const { return reads_after_end_; }

 private:
  std::deque<std::string> pieces_;
  int error_at_end_;
  int error_ = 0;
  int reads_ = 0;
  int reads_after_end_ = 0;
};

static_assert(ByteSource<ScriptedSource>);

// Cuts `input` into pieces of `size` bytes (the last may be shorter).
inline std::deque<std::string> pieces_of(const std::string& input, std::size_t size) {
  std::deque<std::string> pieces;
  for (std::size_t at = 0; at < input.size(); at += size) {
    pieces.push_back(input.substr(at, size));
  }
  return pieces;
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_SCRIPTED_SOURCE_HPP
