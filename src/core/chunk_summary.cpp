#include "core/chunk_summary.hpp"

namespace digitsum {
namespace {

constexpr std::size_t kKept = ChunkSummary::kKept;

// Keeps `token` as the next complete one, if fewer than kKept are kept.
void keep_complete(ChunkSummary& chunk, const TokenSummary& token, std::uint64_t end) noexcept {
  if (chunk.complete_count < kKept) {
    chunk.complete[chunk.complete_count] = {token, end};
    ++chunk.complete_count;
  }
}

}  // namespace

void extend(ChunkSummary& chunk, std::string_view bytes, const ByteScanner& scanner) noexcept {
  const std::uint64_t base = chunk.size;  // where `bytes` start in the chunk
  chunk.size += bytes.size();
  if (chunk.complete_count == kKept) {
    return;
  }
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const auto offset = [base, begin](const char* at) {
    return base + static_cast<std::uint64_t>(at - begin);
  };
  // The token the chunk ends in goes on up to the first white-space byte:
  // leading while the chunk has none, trailing after its last. A trailing
  // token that white space now ends is complete.
  TokenSummary& open = chunk.has_space ? chunk.trailing : chunk.leading;
  const char* p = begin + append(open, bytes, scanner);
  if (p == end) {
    return;
  }
  if (!chunk.has_space) {
    chunk.has_space = true;
  } else if (chunk.trailing.length != 0) {
    keep_complete(chunk, chunk.trailing, offset(p));
    chunk.trailing = {};
  }
  // From here p stands on a white-space byte or at the end: a token found
  // after it is complete if white space ends it too, and trailing if the
  // bytes end first.
  while (chunk.complete_count < kKept) {
    p = scanner.find_not_space(p, end);
    if (p == end) {
      return;
    }
    TokenSummary token;
    p += append(token, std::string_view(p, static_cast<std::size_t>(end - p)), scanner);
    if (p == end) {
      chunk.trailing = token;
      return;
    }
    keep_complete(chunk, token, offset(p));
  }
}

ChunkSummary summarize_chunk(std::string_view bytes, const ByteScanner& scanner) noexcept {
  ChunkSummary chunk;
  extend(chunk, bytes, scanner);
  return chunk;
}

// Why the join is exact. For any bytes c, let C(c) be the summary the
// fields above describe (with at most kKept complete tokens, and trailing
// empty once kKept are kept), and S the token summary of bytes without
// white space. When c holds white space it is c = L M R: L the bytes before
// its first white-space byte, R those after its last, and M, from the first
// to the last, starts and ends with white space. Its complete tokens are the
// tokens of M. Join x and y:
// (a) x without white space, x = L_x: the first white space of xy is y's,
//     so its leading is S(L_x L_y) = concat(leading_x, leading_y); if y has
//     white space, M and R are y's, every offset |x| further on; if not,
//     neither has any and xy is all leading.
// (b) x with white space, y without: xy = L_x M_x (R_x y), so leading and
//     complete tokens are x's and trailing is S(R_x y) = concat(trailing_x,
//     leading_y).
// (c) both with white space: xy = L_x (M_x R_x L_y M_y) R_y. The middle
//     part starts and ends with white space; its tokens are M_x's, then
//     R_x L_y if it is not empty (white space on both sides, none inside),
//     which ends at y's first white-space byte, offset |x| + |L_y|, then
//     M_y's, |x| further on. Leading is x's and trailing y's.
// The first kKept of a list of tokens are the first kKept of its first
// part, then of the next, and so on, so the kept ones follow from the kept
// ones of each side. trailing_x is read only while x keeps fewer than kKept
// (in (b) it is the result's trailing only then, in (c) R_x L_y is among
// the first kKept only then), and trailing_y only when the result keeps
// fewer, so y does too. In each case concat gives C(xy) field by field:
// concat(C(x), C(y)) = C(xy). As for tokens, associativity follows,
// concat(concat(C(x), C(y)), C(w)) = C(xyw) = concat(C(x), concat(C(y),
// C(w))), and C("") = ChunkSummary{} is the identity. extend(C(x), y)
// gives C(xy) the same way, case (a) while x has no white space and (b)
// or (c) once it has, in place: the token x ends in (leading_x, or
// trailing_x) goes on through y's leading bytes, and y's tokens follow,
// |x| further on. It stops only when kKept complete tokens are kept, and
// what it has then not read is what C leaves out; summarize_chunk is
// extend from C("").
ChunkSummary concat(const ChunkSummary& front, const ChunkSummary& back) noexcept {
  ChunkSummary joined;
  joined.size = front.size + back.size;
  joined.has_space = front.has_space || back.has_space;

  if (!front.has_space) {  // (a)
    joined.leading = concat(front.leading, back.leading);
    for (std::size_t i = 0; i < back.complete_count; ++i) {
      keep_complete(joined, back.complete[i].token, front.size + back.complete[i].end);
    }
    joined.trailing = back.trailing;
    return joined;
  }

  joined.leading = front.leading;
  joined.complete = front.complete;
  joined.complete_count = front.complete_count;
  if (joined.complete_count == kKept) {
    return joined;
  }
  if (!back.has_space) {  // (b)
    joined.trailing = concat(front.trailing, back.leading);
    return joined;
  }
  // (c)
  const TokenSummary across = concat(front.trailing, back.leading);
  if (across.length != 0) {
    keep_complete(joined, across, front.size + back.leading.length);
  }
  for (std::size_t i = 0; i < back.complete_count; ++i) {
    keep_complete(joined, back.complete[i].token, front.size + back.complete[i].end);
  }
  if (joined.complete_count < kKept) {
    joined.trailing = back.trailing;
  }
  return joined;
}

// The tokens of an input that begins with c are, in order: L_c when it is
// not empty (no byte comes before it), the tokens of M_c, and R_c when it is
// not empty, which the input's end ends when c is all of it. TokenReader
// reads the first two of them, empty when there are fewer, and stops at the
// white-space byte after the second. Tokens of M_c past the kept ones, and
// R_c once kKept are kept, come after at least two others.
FirstTokens first_tokens(const ChunkSummary& from_start) noexcept {
  std::array<EndedToken, 2> found{};
  std::size_t count = 0;   // tokens found so far
  std::size_t closed = 0;  // of them, those white space ends
  const auto add = [&](const TokenSummary& token, bool ends, std::uint64_t end) {
    if (count < found.size() && token.length != 0) {
      found[count] = {token, end};
      ++count;
      closed += ends ? 1U : 0U;
    }
  };
  add(from_start.leading, from_start.has_space, from_start.leading.length);
  for (std::size_t i = 0; i < from_start.complete_count; ++i) {
    add(from_start.complete[i].token, true, from_start.complete[i].end);
  }
  add(from_start.trailing, false, from_start.size);

  FirstTokens tokens;
  tokens.first = found[0].token;
  tokens.second = found[1].token;
  tokens.ended = closed == found.size();
  tokens.end = tokens.ended ? found[1].end : from_start.size;
  return tokens;
}

}  // namespace digitsum
