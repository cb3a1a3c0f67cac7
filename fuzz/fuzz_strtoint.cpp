// strtoint against the C library's strtol in the "C" locale (the process
// never changes its locale), clamped to int.

#include <digitsum/conversions.hpp>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size heap copy, so AddressSanitizer catches a read past the end.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int got = digitsum::strtoint(text);

  // strtol reads a C string: the text up to its first NUL.
  const std::string c_text = text.substr(0, text.find('\0'));
  errno = 0;
  const long wide = std::strtol(c_text.c_str(), nullptr, 10);
  long expected = wide;
  if (errno == ERANGE || wide > INT_MAX) {
    expected = wide < 0 ? INT_MIN : INT_MAX;
  } else if (wide < INT_MIN) {
    expected = INT_MIN;
  }
  if (got != expected) {
    __builtin_trap();
  }
  return 0;
}
