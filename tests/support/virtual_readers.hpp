#ifndef DIGITSUM_TESTS_VIRTUAL_READERS_HPP
#define DIGITSUM_TESTS_VIRTUAL_READERS_HPP

// The threaded reader's shared state driven by one thread that plays all
// its readers: each asks for a read, and the reads in hand are made and
// handed in one at a time, in an order the caller picks. So a schedule that
// threads meet by chance (one reader far behind the others, one that never
// comes back, reads done in any order) happens on demand, and every step
// is checked against what the state must keep.

#include "core/chunk_summary.hpp"
#include "read/chunked_read.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/read_prefix.hpp"
#include "scan/byte_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace digitsum::testing_support {

// A read in hand: the reader that asked for it, what it is, and the chunk
// it lies in, counted from the first after what was read in order.
struct Pending {
  std::size_t reader = 0;
  Claim claim;
  std::uint64_t chunk = 0;
};

// How a schedule went.
struct VirtualRead {
  InputTokens tokens;
  // Whether every reader found nothing to read while the read was not
  // finished: a read that would never end.
  bool stuck = false;
  // Reads made, and the most in hand at once.
  std::size_t reads = 0;
  std::size_t most_in_hand = 0;
};

// Whether a reader, having handed in the read it made (`done`), stops
// there for good: it never asks for another.
using Holds = std::function<bool(const Pending& done)>;

// Reads `file` from `from` as the threaded reader does: one block in order,
// then the bytes up to `end` in chunks, by `readers` readers through
// ChunkedRead, then whatever is left in order. Each step, pick(in_hand)
// names the read to make next among those in hand (an index), or one past
// them to let that read never come back: its reader is gone for good,
// inside its read. A reader that `holds` names stops after a read, gone
// for good between two reads.
template <PositionedSource File, class Pick>
VirtualRead read_with_virtual_readers(const File& file, std::uint64_t from, std::uint64_t end,
                                      const ReadPlan& plan, std::size_t block_size,
                                      std::size_t readers, Pick pick, const ByteScanner& scanner,
                                      const Holds& holds = {}) {
  VirtualRead result;
  std::vector<char> block(block_size);
  InOrderRead in_order(from);
  in_order.add(block, file.read_at(block, from), scanner);
  if (!in_order.prefix.finished() && in_order.prefix.at() < end) {
    in_order.leave_block();
    ChunkedRead read(in_order.prefix, end, plan, block_size);
    const std::uint64_t begin = in_order.prefix.at();
    std::vector<Pending> in_hand;
    std::vector<bool> idle(readers, false);
    const auto ask = [&](std::size_t reader) {
      if (const std::optional<Claim> claim = read.next(reader)) {
        in_hand.push_back({reader, *claim, (claim->at - begin) / plan.chunk_size});
        idle[reader] = false;
      } else {
        idle[reader] = true;
      }
    };
    // A wake-up: every idle reader asks again.
    const auto tell = [&] {
      if (read.take_news()) {
        for (std::size_t reader = 0; reader < readers; ++reader) {
          if (idle[reader]) {
            ask(reader);
          }
        }
      }
    };
    for (std::size_t reader = 0; reader < readers; ++reader) {
      read.add_reader(reader);
      ask(reader);
      tell();
    }
    std::vector<char> buffer(block_size);
    while (!read.finished()) {
      if (in_hand.empty()) {
        result.stuck = true;
        break;
      }
      result.most_in_hand = std::max(result.most_in_hand, in_hand.size());
      const std::size_t index = pick(std::span<const Pending>(in_hand));
      if (index >= in_hand.size()) {
        // Gone for good: its read is never handed in.
        in_hand.erase(in_hand.begin() + static_cast<std::ptrdiff_t>(index - in_hand.size()));
        continue;
      }
      const Pending step = in_hand[index];
      in_hand.erase(in_hand.begin() + static_cast<std::ptrdiff_t>(index));
      const ReadRun got = read_range(file, buffer, step.claim.at, step.claim.size, scanner);
      ++result.reads;
      read.complete(step.reader, step.claim, got);
      if (!holds || !holds(step)) {
        ask(step.reader);
      }
      tell();
    }
    in_order.prefix = read.prefix();
  }
  while (!in_order.prefix.finished()) {
    in_order.add(block, file.read_at(block, in_order.prefix.at()), scanner);
  }
  result.tokens = in_order.result();
  return result;
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_VIRTUAL_READERS_HPP
