#ifndef DIGITSUM_IO_FILE_TOKENS_HPP
#define DIGITSUM_IO_FILE_TOKENS_HPP

#include "core/chunk_summary.hpp"
#include "scan/byte_scanner.hpp"

#include <optional>
#include <span>

namespace digitsum {

// The first two tokens of a large regular file, and whether reading it
// failed before they were known (0, or the error code of the read).
struct FileTokens {
  FirstTokens tokens;
  int error = 0;
};

// Reads the first two tokens of the regular file open on `fd`, from its
// current offset, with as many threads as pay: the file is cut into chunks
// that the threads summarise at once, each reading at its own offset, and
// the summaries are joined in order. Only a file with enough left to read
// is taken, on a machine that lets the process run on more than one CPU;
// otherwise nothing is read and the result is empty, and the caller reads
// the input as a stream. The first `block` of the file is read alone first,
// so tokens that end early start no thread. Bytes past the file's size as
// it was at the start are read in order after the chunks.
//
// When the tokens are known, the file offset stands at the white-space byte
// after the second, where a sequential reader would go on; otherwise at the
// end of what was read. A thread or memory that cannot be had only means
// fewer threads.
[[nodiscard]] std::optional<FileTokens> read_file_tokens(int fd, std::span<char> block,
                                                         const ByteScanner& scanner) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_IO_FILE_TOKENS_HPP
