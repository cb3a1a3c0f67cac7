// inttostr against std::to_chars, and the round trip through strtoint.

#include <digitsum/conversions.hpp>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  int value = 0;
  std::memcpy(&value, &bits, sizeof value);

  std::array<char, 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const std::string_view expected(buffer.data(),
                                  static_cast<std::size_t>(result.ptr - buffer.data()));

  const std::string text = digitsum::inttostr(value);
  if (text != expected || digitsum::strtoint(text) != value) {
    __builtin_trap();
  }
  return 0;
}
