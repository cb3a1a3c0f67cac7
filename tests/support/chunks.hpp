#ifndef DIGITSUM_TESTS_CHUNKS_HPP
#define DIGITSUM_TESTS_CHUNKS_HPP

// An input cut into chunks, each summarised on its own, and the summaries
// joined back in two groupings: one by one from the left, as a reader that
// takes chunks in order would, and as a balanced tree, as threads that each
// join their neighbours' work would; or one summary extended by each chunk
// in turn.

#include "core/chunk_summary.hpp"
#include "scan/byte_scanner.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace digitsum::testing_support {

// Calls visit(chunk) for each chunk of `input` cut into chunks of `sizes`
// bytes, in turn (cut short at the input's end, so some may be empty), and
// for the bytes left after them as one more chunk.
template <class Visit>
void for_each_chunk(std::string_view input, std::span<const std::size_t> sizes, Visit visit) {
  for (const std::size_t size : sizes) {
    const std::size_t take = std::min(size, input.size());
    visit(input.substr(0, take));
    input.remove_prefix(take);
  }
  visit(input);
}

// The summaries of those chunks.
inline std::vector<ChunkSummary> summarize_chunks(std::string_view input,
                                                  std::span<const std::size_t> sizes,
                                                  const ByteScanner& scanner) {
  std::vector<ChunkSummary> chunks;
  chunks.reserve(sizes.size() + 1);
  for_each_chunk(input, sizes, [&](std::string_view chunk) {
    chunks.push_back(summarize_chunk(chunk, scanner));
  });
  return chunks;
}

inline ChunkSummary join_in_order(std::span<const ChunkSummary> chunks) {
  return std::accumulate(
      chunks.begin(), chunks.end(), ChunkSummary{},
      [](const ChunkSummary& joined, const ChunkSummary& chunk) { return concat(joined, chunk); });
}

// One summary extended by each chunk of `input` in turn, as a reader in
// order extends its prefix.
inline ChunkSummary extend_in_order(std::string_view input, std::span<const std::size_t> sizes,
                                    const ByteScanner& scanner) {
  ChunkSummary summary;
  for_each_chunk(input, sizes, [&](std::string_view chunk) { extend(summary, chunk, scanner); });
  return summary;
}

inline ChunkSummary join_as_tree(std::span<const ChunkSummary> chunks) {
  if (chunks.empty()) {
    return {};
  }
  if (chunks.size() == 1) {
    return chunks.front();
  }
  const std::size_t half = chunks.size() / 2;
  return concat(join_as_tree(chunks.first(half)), join_as_tree(chunks.subspan(half)));
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_CHUNKS_HPP
