#include "scan/registry.hpp"
#include "text/byte_class.hpp"

#include <gtest/gtest.h>

#if defined(__linux__) && defined(__GNUC__) && defined(__arm__) && defined(__ARMEL__) && \
    defined(__ARM_FP) && __ARM_ARCH >= 7
#include <asm/hwcap.h>
#include <sys/auxv.h>

#include <fstream>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using digitsum::ByteFinder;
using digitsum::ByteScanner;

// One search of a scanner, and the byte-wise truth it must agree with.
struct Search {
  const char* name;
  ByteFinder ByteScanner::*find;
  bool (*matches)(unsigned char);
};

constexpr std::array<Search, 5> kSearches = {{
    {"find_space", &ByteScanner::find_space, [](unsigned char c) { return digitsum::is_space(c); }},
    {"find_not_space", &ByteScanner::find_not_space,
     [](unsigned char c) { return !digitsum::is_space(c); }},
    {"find_space_or_nonzero_digit", &ByteScanner::find_space_or_nonzero_digit,
     [](unsigned char c) { return digitsum::is_space(c) || (c >= '1' && c <= '9'); }},
    {"find_not_digit", &ByteScanner::find_not_digit,
     [](unsigned char c) { return c < '0' || c > '9'; }},
    {"find_ctrl_z", &ByteScanner::find_ctrl_z, [](unsigned char c) { return c == 0x1A; }},
}};

// Every byte value that the search must pass over, in order.
std::string non_matching(const Search& search) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (!search.matches(static_cast<unsigned char>(byte))) {
      bytes += static_cast<char>(byte);
    }
  }
  return bytes;
}

// The lowest byte value the search stops at (each stops at some).
char first_match(const Search& search) {
  int byte = 0;
  while (!search.matches(static_cast<unsigned char>(byte))) {
    ++byte;
  }
  return static_cast<char>(byte);
}

std::size_t byte_wise(const Search& search, const std::string& buffer, std::size_t from) {
  while (from < buffer.size() && !search.matches(static_cast<unsigned char>(buffer[from]))) {
    ++from;
  }
  return from;
}

// Each back-end this build has; one the processor cannot run is skipped.
class ByteScan : public testing::TestWithParam<const ByteScanner*> {
 protected:
  void SetUp() override {
    if (!GetParam()->supported()) {
      GTEST_SKIP() << "this processor cannot run " << GetParam()->name;
    }
  }
  [[nodiscard]] static std::size_t find(const Search& search, const std::string& buffer,
                                        std::size_t from) {
    const char* first = buffer.data();
    return static_cast<std::size_t>(
        (GetParam()->*search.find)(first + from, first + buffer.size()) - first);
  }
};

// Every byte value at every offset of a buffer of several whole steps and
// a tail, in a background of every byte the search must pass over. Those
// include the cheap tests' false alarms (control bytes below ' ' for the
// white-space search, digits for the non-zero one), so nearly every step
// raises one and the search must carry on after it.
TEST_P(ByteScan, FindsEveryByteValueAtEveryOffset) {
  constexpr std::size_t kSize = 300;  // two 128-byte steps and a tail
  for (const Search& search : kSearches) {
    const std::string background = non_matching(search);
    std::string buffer(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) {
      buffer[i] = background[i % background.size()];
    }
    ASSERT_EQ(find(search, buffer, 0), kSize) << search.name << " in its background";
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at = 0; at < kSize; ++at) {
        const char kept = buffer[at];
        buffer[at] = static_cast<char>(byte);
        const std::size_t expected = search.matches(static_cast<unsigned char>(byte)) ? at : kSize;
        ASSERT_EQ(find(search, buffer, 0), expected)
            << search.name << ": byte " << byte << " at " << at;
        buffer[at] = kept;
      }
    }
  }
}

// Random buffers of random length, searched from every offset up to a
// vector's width, so unaligned starts and every tail length are covered.
TEST_P(ByteScan, AgreesWithByteWiseSearchOnRandomBuffers) {
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 400);
  for (const Search& search : kSearches) {
    const std::string background = non_matching(search);
    for (int round = 0; round < 3000; ++round) {
      // Mostly bytes to pass over, so a match often lies deep inside.
      std::string buffer(length(rng), '\0');
      for (char& c : buffer) {
        const int b = byte(rng);
        c = b % 32 == 0 ? static_cast<char>(byte(rng))
                        : background[static_cast<std::size_t>(b) % background.size()];
      }
      for (std::size_t from = 0; from <= std::min<std::size_t>(buffer.size(), 33); ++from) {
        ASSERT_EQ(find(search, buffer, from), byte_wise(search, buffer, from))
            << search.name << " round " << round << " from " << from;
      }
    }
  }
}

// One page of memory between two that may not be touched: a load from
// either neighbour faults.
class GuardedPage {
 public:
  GuardedPage() {
#ifdef _WIN32
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    size_ = info.dwPageSize;
    void* region = VirtualAlloc(nullptr, 3 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    DWORD old_protection = 0;
    if (region != nullptr && VirtualProtect(static_cast<char*>(region) + size_, size_,
                                            PAGE_READWRITE, &old_protection) != 0) {
      region_ = static_cast<char*>(region);
    }
#else
    size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* region = mmap(nullptr, 3 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region != MAP_FAILED &&
        mprotect(static_cast<char*>(region) + size_, size_, PROT_READ | PROT_WRITE) == 0) {
      region_ = static_cast<char*>(region);
    }
#endif
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  ~GuardedPage() {
    if (region_ != nullptr) {
#ifdef _WIN32
      VirtualFree(region_, 0, MEM_RELEASE);
#else
      munmap(region_, 3 * size_);
#endif
    }
  }
  [[nodiscard]] std::span<char> bytes() const noexcept {
    return region_ == nullptr ? std::span<char>() : std::span<char>(region_ + size_, size_);
  }

 private:
  std::size_t size_ = 0;
  char* region_ = nullptr;
};

// Ranges of every length up to a few steps, once from the page's first
// byte and once up to its last, so that a load before the range or past it
// faults. Each is searched as it is, with no match, and with a match in its
// last byte only, which the search reaches by its last load.
TEST_P(ByteScan, ReadsNothingOutsideItsRange) {
  const GuardedPage page;
  const std::span<char> bytes = page.bytes();
  ASSERT_FALSE(bytes.empty());
  constexpr std::size_t kLongest = 300;
  ASSERT_GE(bytes.size(), kLongest);
  for (const Search& search : kSearches) {
    const std::string background = non_matching(search);
    const char match = first_match(search);
    for (std::size_t length = 0; length <= kLongest; ++length) {
      for (char* first : {bytes.data(), bytes.data() + bytes.size() - length}) {
        char* last = first + length;
        for (std::size_t i = 0; i < length; ++i) {
          first[i] = background[i % background.size()];
        }
        ASSERT_EQ((GetParam()->*search.find)(first, last), last)
            << search.name << ", " << length << " bytes";
        if (length != 0) {
          last[-1] = match;
          ASSERT_EQ((GetParam()->*search.find)(first, last), last - 1)
              << search.name << ", " << length << " bytes, the last a match";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ByteScan, testing::ValuesIn(digitsum::byte_scanners()),
                         [](const auto& param_info) {
                           return std::string(param_info.param->name);
                         });

TEST(ByteScanners, ThePortableOneComesFirstAndTheBestIsRunnable) {
  const auto all = digitsum::byte_scanners();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()->name, "word");
  EXPECT_TRUE(all.front()->supported());
  const ByteScanner& best = digitsum::best_byte_scanner();
  EXPECT_TRUE(best.supported());
  // Nothing after the best one runs here: it is the fastest that does.
  const auto at = std::find(all.begin(), all.end(), &best);
  ASSERT_NE(at, all.end());
  for (auto later = at + 1; later != all.end(); ++later) {
    EXPECT_FALSE((*later)->supported()) << (*later)->name;
  }
}

// A back-end that a wrong guard leaves out goes unnoticed otherwise: every
// search still gives the right answers, only slower. Each processor family
// has its own, by the compiler's own names for it, and NEON always runs on
// 64-bit ARM.
TEST(ByteScanners, EachProcessorFamilyHasItsVectorBackEnds) {
  const auto all = digitsum::byte_scanners();
  std::vector<std::string_view> names(all.size());
  std::transform(all.begin(), all.end(), names.begin(),
                 [](const ByteScanner* scanner) { return scanner->name; });
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  const std::vector<std::string_view> expected = {"word", "sse2", "avx2"};
#elif defined(__GNUC__) && defined(__aarch64__) && defined(__AARCH64EL__)
  const std::vector<std::string_view> expected = {"word", "neon"};
  EXPECT_EQ(digitsum::best_byte_scanner().name, "neon");
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARMEL__) && defined(__ARM_FP) && \
    __ARM_ARCH >= 7
  const std::vector<std::string_view> expected = {"word", "neon"};
#else
  const std::vector<std::string_view> expected = {"word"};
#endif
  EXPECT_EQ(names, expected);
}

#if defined(__linux__) && defined(__GNUC__) && defined(__arm__) && defined(__ARMEL__) && \
    defined(__ARM_FP) && __ARM_ARCH >= 7
// 32-bit ARM chooses NEON by the kernel's word, which every process can
// also read from /proc/self/auxv: (type, value) pairs of machine words. The
// suite runs on an emulated processor with NEON and on one without.
TEST(ByteScanners, NeonRunsExactlyWhereTheKernelReportsIt) {
  std::ifstream auxv("/proc/self/auxv", std::ios::binary);
  ASSERT_TRUE(auxv.is_open());
  std::array<unsigned long, 2> entry{};
  bool neon = false;
  while (auxv.read(reinterpret_cast<char*>(entry.data()),
                   static_cast<std::streamsize>(sizeof entry)) &&
         entry[0] != AT_NULL) {
    if (entry[0] == AT_HWCAP) {
      neon = (entry[1] & HWCAP_NEON) != 0;
    }
  }
  const auto all = digitsum::byte_scanners();
  const auto at = std::find_if(all.begin(), all.end(),
                               [](const ByteScanner* scanner) { return scanner->name == "neon"; });
  ASSERT_NE(at, all.end());
  EXPECT_EQ((*at)->supported(), neon);
  EXPECT_EQ(digitsum::best_byte_scanner().name, neon ? "neon" : "word");
}
#endif

TEST(ByteClass, SpaceIsExactlyTheSixCLocaleBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool expected =
        byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
    EXPECT_EQ(digitsum::is_space(static_cast<unsigned char>(byte)), expected) << byte;
  }
}

}  // namespace
