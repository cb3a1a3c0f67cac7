#ifndef DIGITSUM_CORE_VALUE_TEXT_HPP
#define DIGITSUM_CORE_VALUE_TEXT_HPP

#include "core/token_reader.hpp"

#include <string>

namespace digitsum {

// The program's work from its input to its output, with no I/O of its own:
// reads the two tokens from `reader` and returns the text it prints, the
// decimal value of their position-wise digit sums. Whether every read
// succeeded is the reader's source's to tell.
[[nodiscard]] std::string value_text(TokenReader& reader);

}  // namespace digitsum

#endif  // DIGITSUM_CORE_VALUE_TEXT_HPP
