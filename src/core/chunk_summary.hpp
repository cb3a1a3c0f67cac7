#ifndef DIGITSUM_CORE_CHUNK_SUMMARY_HPP
#define DIGITSUM_CORE_CHUNK_SUMMARY_HPP

#include "core/token_summary.hpp"
#include "scan/byte_scanner.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace digitsum {

// A token that ends at a white-space byte of a chunk, and where.
struct EndedToken {
  TokenSummary token;
  // Offset from the chunk's start of the white-space byte right after it.
  std::uint64_t end = 0;

  friend bool operator==(const EndedToken&, const EndedToken&) = default;
};

// What a run of input bytes, a chunk, contributes to the first two tokens
// of an input, whatever comes before and after it. Chunks summarised on
// their own join into the summary of their bytes taken together (concat),
// so an input may be cut anywhere, summarised piece by piece in any order,
// and joined back exactly.
//
// A chunk with white space reads
//   leading, white space, [tokens and white space], trailing
// where leading and trailing hold no white space and may be empty. The
// tokens in between are complete: white space of the chunk comes right
// before and after each, whatever bytes surround the chunk. Leading may
// continue a token of an earlier chunk, and trailing may go on in a later
// one. A chunk without white space is all leading.
//
// Only the first two complete tokens can be among an input's first two
// tokens, and once there are two, nothing after them can be; the summary
// keeps no more. Unused parts are empty (trailing too, once two complete
// tokens are kept), so == compares meaning.
struct ChunkSummary {
  static constexpr std::size_t kKept = 2;

  std::uint64_t size = 0;  // bytes in the chunk
  bool has_space = false;  // whether it holds any white space
  // The bytes before its first white-space byte, or all of it; with white
  // space, leading.length is that byte's offset.
  TokenSummary leading;
  // The first complete tokens, in order: complete[0 .. complete_count - 1].
  std::array<EndedToken, kKept> complete{};
  std::size_t complete_count = 0;  // 0, 1, or kKept for "kKept or more"
  // The bytes after its last white-space byte, while fewer than kKept
  // complete tokens are kept.
  TokenSummary trailing;

  friend bool operator==(const ChunkSummary&, const ChunkSummary&) = default;
};

// The summary of `bytes` as one chunk. It stops reading once it has found
// the kKept-th complete token, as nothing after it is kept: the result is
// the same as if it had read every byte.
[[nodiscard]] ChunkSummary summarize_chunk(std::string_view bytes,
                                           const ByteScanner& scanner) noexcept;

// Extends `chunk`, the summary of some bytes, by the bytes that follow
// them: the same as concat(chunk, summarize_chunk(bytes, scanner)),
// computed in place, so that a token that runs across the two goes on
// being summarised where it stands.
void extend(ChunkSummary& chunk, std::string_view bytes, const ByteScanner& scanner) noexcept;

// The summary of front's bytes followed by back's. Associative, with the
// empty summary ChunkSummary{} as its identity, so chunks may be joined in
// any grouping as long as their order is kept (chunk_summary.cpp shows
// why).
[[nodiscard]] ChunkSummary concat(const ChunkSummary& front, const ChunkSummary& back) noexcept;

// Whether two tokens end at white-space bytes of the chunk whatever came
// before it: two complete ones, or one and a non-empty leading, whose
// token (begun in this chunk or earlier) ends at the chunk's first
// white-space byte. Then the first two tokens of any input that holds the
// chunk end within it or before, so no byte after it need be read: the
// summary from the input's start up to the chunk settles too, its
// first_tokens are ended and final, and joining more chunks after it
// changes neither them nor where the second ends.
[[nodiscard]] constexpr bool settles(const ChunkSummary& chunk) noexcept {
  const bool leading_ends = chunk.has_space && chunk.leading.length != 0;
  return chunk.complete_count + (leading_ends ? 1U : 0U) >= ChunkSummary::kKept;
}

// The first two tokens of an input, as far as a prefix of it tells them.
struct FirstTokens {
  TokenSummary first;
  TokenSummary second;
  // Both tokens end at a white-space byte of the prefix, so they are final
  // and no more input is needed.
  bool ended = false;
  // Where a sequential reader stands once it has read both tokens, and a
  // read after them goes on: when ended, the offset of the white-space byte
  // right after the second token; otherwise the prefix's size.
  std::uint64_t end = 0;

  friend bool operator==(const FirstTokens&, const FirstTokens&) = default;
};

// The first two tokens of the input that `from_start` summarises a prefix
// of, beginning at the input's first byte. They are final when ended is
// true, and when the prefix is the whole input: then a token that runs to
// its end ends there, missing tokens are empty, and both are the ones
// TokenReader::next_token gives twice. Otherwise they are the tokens so
// far: the second, or both, may still grow or be missing.
[[nodiscard]] FirstTokens first_tokens(const ChunkSummary& from_start) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_CORE_CHUNK_SUMMARY_HPP
