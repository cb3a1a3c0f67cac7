#include "io/descriptor.hpp"

namespace digitsum {

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const Transfer wrote = write_descriptor(fd, bytes);
    if (wrote.error != 0) {
      return wrote.error;
    }
    bytes.remove_prefix(wrote.bytes);
  }
  return 0;
}

}  // namespace digitsum
