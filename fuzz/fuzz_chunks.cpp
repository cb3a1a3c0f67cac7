// The input cut into chunks, each summarised on its own and joined back,
// against the sequential reader and the literal algorithm on strings, with
// every byte scanner the processor runs. The first two bytes seed the
// chunk sizes, from one byte up with empty chunks among them; the rest is
// the input. (The layout is fuzz_digitsum's, so the two share seeds.)
//
// Every scanner must give the same summary of each chunk and of the input
// as one chunk, and the sequential reader's two tokens. The chunks joined
// from the left and as a balanced tree, and one summary extended by each
// chunk in turn, must give the input's summary, whose
// first two tokens give the reference's value and end where its second
// token does; and the joins from the left must settle exactly when their
// first two tokens have ended, then with the input's.

#include "core/chunk_summary.hpp"
#include "core/digit_sum.hpp"
#include "core/token_summary.hpp"
#include "support/chunks.hpp"
#include "support/reference.hpp"
#include "support/scanners.hpp"
#include "support/scripted_source.hpp"
#include "support/token_reader.hpp"
#include "text/decimal.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using digitsum::ChunkSummary;
using digitsum::FirstTokens;

// Chunk sizes from the header bytes: from 1 to a bound they pick, so that
// a bound of 1 makes every chunk one byte and the largest put many tokens
// in one, and now and then an empty chunk.
std::vector<std::size_t> chunk_sizes(std::uint8_t a, std::uint8_t b, std::size_t input_size) {
  const auto mix = static_cast<unsigned>(a ^ b);
  const std::size_t bound = 1 + mix % 16 * (mix >= 128 ? 16 : 1);
  std::uint32_t state = (static_cast<std::uint32_t>(a) << 8U | b) * 2654435761U | 1U;
  std::vector<std::size_t> sizes;
  for (std::size_t at = 0; at < input_size; at += sizes.back()) {
    state ^= state << 13U;  // xorshift32
    state ^= state >> 17U;
    state ^= state << 5U;
    sizes.push_back(state % 16 == 0 ? 0 : 1 + (state >> 4U) % bound);
  }
  return sizes;
}

// Traps unless `chunks` join into `whole` in both groupings, and the joins
// from the left settle exactly when their first two tokens have ended, then
// with `expected`.
void check_joins(const std::vector<ChunkSummary>& chunks, const ChunkSummary& whole,
                 const FirstTokens& expected) {
  if (digitsum::testing_support::join_in_order(chunks) != whole ||
      digitsum::testing_support::join_as_tree(chunks) != whole) {
    __builtin_trap();
  }
  ChunkSummary prefix;
  for (const ChunkSummary& chunk : chunks) {
    prefix = digitsum::concat(prefix, chunk);
    const FirstTokens tokens = digitsum::first_tokens(prefix);
    if (tokens.ended != digitsum::settles(prefix) || (digitsum::settles(chunk) && !tokens.ended)) {
      __builtin_trap();
    }
    if (tokens.ended) {
      if (tokens != expected) {
        __builtin_trap();
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reference rebuilds its text on every pass: keep inputs small, as
  // the fuzz test's -max_len does.
  if (size < 2 || size > DIGITSUM_FUZZ_MAX_LEN) {
    return 0;
  }
  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::vector<std::size_t> sizes = chunk_sizes(data[0], data[1], input.size());

  // The first scanner's summaries stand for all.
  ChunkSummary whole;
  std::vector<ChunkSummary> chunks;
  bool first_scanner = true;
  for (const auto* scanner : digitsum::testing_support::runnable_scanners()) {
    if (first_scanner) {
      whole = digitsum::summarize_chunk(input, *scanner);
      chunks = digitsum::testing_support::summarize_chunks(input, sizes, *scanner);
      first_scanner = false;
    } else {
      if (digitsum::summarize_chunk(input, *scanner) != whole) {
        __builtin_trap();
      }
      std::size_t at = 0;
      digitsum::testing_support::for_each_chunk(input, sizes, [&](std::string_view chunk) {
        if (digitsum::summarize_chunk(chunk, *scanner) != chunks[at++]) {
          __builtin_trap();
        }
      });
    }
    if (digitsum::testing_support::extend_in_order(input, sizes, *scanner) != whole) {
      __builtin_trap();
    }
    digitsum::testing_support::ScriptedSource source({input});
    std::vector<char> block(64);
    digitsum::testing_support::TokenReader reader(source, block, *scanner);
    const digitsum::TokenSummary first = reader.next_token();
    const digitsum::TokenSummary second = reader.next_token();
    const FirstTokens from_whole = digitsum::first_tokens(whole);
    if (from_whole.first != first || from_whole.second != second) {
      __builtin_trap();
    }
  }

  const auto tokens = digitsum::reference::tokens(input, 2);
  const std::string expected = std::to_string(digitsum::reference::digit_sum(tokens[0], tokens[1]));
  const std::size_t expected_end = digitsum::reference::tokens_end(input, 2);
  const FirstTokens first_two = digitsum::first_tokens(whole);
  const digitsum::DecimalText value(digitsum::digit_sum(first_two.first, first_two.second));
  if (value.view() != expected || first_two.end != expected_end ||
      first_two.ended != (expected_end < input.size())) {
    __builtin_trap();
  }
  check_joins(chunks, whole, first_two);
  return 0;
}
