// digitsum: reads two tokens, prints the number their position-wise digit
// sums spell, then waits for one more integer before it exits.

#include "core/token_reader.hpp"
#include "core/value_text.hpp"
#include "io/descriptor.hpp"
#include "io/descriptor_input.hpp"
#include "io/file_tokens.hpp"
#include "read/read_plan.hpp"
#include "scan/registry.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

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
  // one four times slower. In static storage, whose pages cost
  // nothing until a read fills them: on the stack, the probes of a hardened
  // build would touch them all at start-up, and the heap would need the C++
  // run time's operator new or a failure path of its own.
  alignas(64) static std::array<char, digitsum::kBlockSize> block;
  const digitsum::ByteScanner& scanner = digitsum::best_byte_scanner();
  const bool ends_at_ctrl_z = digitsum::prepare_standard_input();
  digitsum::DescriptorInput input(digitsum::kStandardInput,
                                  ends_at_ctrl_z ? scanner.find_ctrl_z : digitsum::ByteFinder{});
  digitsum::TokenReader reader(input, block, scanner);

  // A large regular file is read by several threads at once on Linux,
  // anything else, and every input on Windows, where Ctrl-Z may end it, as
  // a stream. Either way the pause read goes on from the stream, first with
  // what the file's reader left unused in the block.
  const std::optional<digitsum::FileTokens> file =
      digitsum::read_file_tokens(digitsum::kStandardInput, block, scanner);
  if (file) {
    reader.hold(file->held_begin, file->held_end);
  }
  const digitsum::DecimalText value =
      file ? digitsum::value_text(file->tokens.first, file->tokens.second)
           : digitsum::value_text(reader);
  // A failed read is no end of input: a value from part of it would be
  // wrong, so none is printed.
  if (const int error = file ? file->error : input.error(); error != 0) {
    return fail("cannot read standard input", error);
  }

  // Written before the pause read, so the value shows while the program
  // waits.
  if (const int error = digitsum::write_all(digitsum::kStandardOutput, value.view()); error != 0) {
    return fail("cannot write the value", error);
  }
  // The pause only waits; with the value out, how it ends changes nothing.
  reader.skip_integer();
  return 0;
}
