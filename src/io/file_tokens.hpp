#ifndef DIGITSUM_IO_FILE_TOKENS_HPP
#define DIGITSUM_IO_FILE_TOKENS_HPP

#include "read/read_prefix.hpp"
#include "scan/byte_scanner.hpp"

#include <optional>
#include <span>

namespace digitsum {

// Reads the first two tokens of the regular file open on `fd`, from its
// current offset, with as many threads as pay and the CPUs allow
// (read_tokens_at and plan_read tell how; on one CPU, in order). Only a
// file with enough left to read is taken, and only on Linux; otherwise
// nothing is read and the result is empty, and the caller reads the input
// as a stream (on Windows every input, so that one that ends at a Ctrl-Z
// ends there). `block` is the calling thread's buffer.
//
// The file offset is left where a reader that goes on after the tokens
// takes up the file (FileTokens's resume), past the bytes of `block` it
// takes first (held_begin to held_end), so that it reads on exactly where
// a reader in order would. Threads or memory that cannot be had only mean
// fewer threads, or none.
[[nodiscard]] std::optional<FileTokens> read_file_tokens(int fd, std::span<char> block,
                                                         const ByteScanner& scanner) noexcept;

}  // namespace digitsum

#endif  // DIGITSUM_IO_FILE_TOKENS_HPP
