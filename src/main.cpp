// digitsum: reads two tokens, prints the number their position-wise digit
// sums spell, then waits for one more integer before it exits.

#include "core/value_text.hpp"
#include "io/descriptor.hpp"
#include "io/descriptor_input.hpp"
#include "io/input_tokens.hpp"
#include "read/pause.hpp"
#include "read/read_plan.hpp"
#include "scan/registry.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

namespace {

// One line on standard error, "digitsum: <what>: <the system's text>", and
// the failure status. The line is formatted in buffers of its own, so the
// way out allocates nothing; a text too long for them is cut short.
int fail(const char* what, int error) {
  std::array<char, 256> text{};
  std::array<char, 320> line{};
  const int length = std::snprintf(line.data(), line.size(), "digitsum: %s: %s\n", what,
                                   digitsum::error_text(error, text));
  if (length > 0) {
    const std::size_t size = std::min(static_cast<std::size_t>(length), line.size() - 1);
    line[size - 1] = '\n';
    static_cast<void>(digitsum::write_all(digitsum::kStandardError, {line.data(), size}));
  }
  return 1;
}

}  // namespace

int main() {
  // Aligned to a cache line: the kernel copied into a block 16 bytes past
  // one four times slower. In static storage, whose pages cost nothing
  // until a read fills them: on the stack, the probes of a hardened build
  // would touch them all at start-up, and the heap would need the C++ run
  // time's operator new or a failure path of its own.
  alignas(64) static std::array<char, digitsum::kBlockSize> block;
  const digitsum::ByteScanner& scanner = digitsum::best_byte_scanner();
  const bool ends_at_ctrl_z = digitsum::prepare_standard_input();
  digitsum::DescriptorInput input(digitsum::kStandardInput,
                                  ends_at_ctrl_z ? scanner.find_ctrl_z : digitsum::ByteFinder{});

  const digitsum::InputTokens read = digitsum::read_input_tokens(input, block, scanner);
  // A failed read is no end of input: a value from part of it would be
  // wrong, so none is printed.
  if (read.error != 0) {
    return fail("cannot read standard input", read.error);
  }
  // Written before the pause read, so the value shows while the program
  // waits.
  const digitsum::DecimalText value = digitsum::value_text(read.tokens.first, read.tokens.second);
  if (const int error = digitsum::write_all(digitsum::kStandardOutput, value.view()); error != 0) {
    return fail("cannot write the value", error);
  }
  // The pause only waits; with the value out, how it ends changes nothing.
  static_cast<void>(digitsum::skip_integer(read.held(block), input, block, scanner));
  return 0;
}
