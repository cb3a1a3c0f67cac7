#ifndef DIGITSUM_TESTS_SUMMARIES_HPP
#define DIGITSUM_TESTS_SUMMARIES_HPP

// Summaries by the portable back-end, for tests where the scanner is not
// what is tested: expected values, and inputs to the joins. A test of the
// summaries themselves passes each runnable scanner to summarize and
// summarize_chunk instead.

#include "core/chunk_summary.hpp"
#include "core/token_summary.hpp"
#include "support/scanners.hpp"

#include <string_view>

namespace digitsum::testing_support {

// The summary of the token at the start of `text`, up to its first
// white-space byte.
[[nodiscard]] inline TokenSummary summarize(std::string_view text,
                                            const ByteScanner& scanner) noexcept {
  TokenSummary summary;
  static_cast<void>(append(summary, text, scanner));
  return summary;
}

// The summary of the token at the start of `text`.
[[nodiscard]] inline TokenSummary summary_of(std::string_view text) noexcept {
  return summarize(text, portable_scanner());
}

// The summary of `bytes` as one chunk.
[[nodiscard]] inline ChunkSummary chunk_summary_of(std::string_view bytes) noexcept {
  return summarize_chunk(bytes, portable_scanner());
}

}  // namespace digitsum::testing_support

#endif  // DIGITSUM_TESTS_SUMMARIES_HPP
