#include "core/value_text.hpp"

#include "core/digit_sum.hpp"

#include <digitsum/conversions.hpp>

namespace digitsum {

std::string value_text(TokenReader& reader) {
  const TokenSummary first = reader.next_token();
  const TokenSummary second = reader.next_token();
  return inttostr(digit_sum(first, second));
}

}  // namespace digitsum
