#include "io/descriptor.hpp"

#include <cerrno>

namespace digitsum {

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const Transfer wrote = write_descriptor(fd, bytes);
    if (wrote.error != 0) {
      return wrote.error;
    }
    if (wrote.bytes == 0) {
      return EIO;  // a zero-byte write would repeat forever
    }
    bytes.remove_prefix(wrote.bytes);
  }
  return 0;
}

}  // namespace digitsum
