// Reading a large regular file with several threads at once, on Linux: the
// file, the threads and the memory that read_tokens_at asks for.

#include "io/file_tokens.hpp"

#include "io/cpu_limit.hpp"
#include "io/retry_posix.hpp"
#include "read/memory_source.hpp"
#include "read/parallel_read.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/thread_crew.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace digitsum {
namespace {

static_assert(sizeof(off_t) >= sizeof(std::uint64_t), "files are read with 64-bit offsets");

// A worker's stack: summarising needs little.
constexpr std::size_t kStackSize = std::size_t{128} << 10U;

// How many CPUs the process may keep busy: its affinity mask, bounded by
// its control groups' CPU quota.
std::size_t usable_cpus() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  const auto affinity = static_cast<std::size_t>(CPU_COUNT(&set));
  return cpus_within_limit(affinity, cgroup_cpu_limit(""));
}

// The open file, read with pread, which leaves the file offset alone and
// may be called by every thread at once. Interruptions are retried, and a
// descriptor left non-blocking is waited on, as for a stream.
class DescriptorFile {
 public:
  explicit DescriptorFile(int fd) noexcept : fd_(fd) {}

  [[nodiscard]] Transfer read_at(std::span<char> buffer, std::uint64_t offset) const noexcept {
    return posix::retry(fd_, false, [this, buffer, offset] {
      return ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    });
  }

 private:
  int fd_;
};
static_assert(PositionedSource<DescriptorFile>);

// POSIX threads, with small stacks. Each seat keeps its thread's job; the
// attributes are only read once made, by whichever thread starts one.
class PosixCrew {
 public:
  PosixCrew() noexcept {
    ready_ = ::pthread_attr_init(&attributes_) == 0;
    if (ready_) {
      static_cast<void>(::pthread_attr_setstacksize(&attributes_, kStackSize));
    }
  }
  PosixCrew(const PosixCrew&) = delete;
  PosixCrew& operator=(const PosixCrew&) = delete;
  ~PosixCrew() {
    if (ready_) {
      ::pthread_attr_destroy(&attributes_);
    }
  }

  [[nodiscard]] bool start(std::size_t seat, void (*run)(void*) noexcept, void* argument) noexcept {
    if (!ready_ || seat >= seats_.size()) {
      return false;
    }
    Seat& place = seats_[seat];
    place.run = run;
    place.argument = argument;
    return ::pthread_create(&place.thread, &attributes_, &PosixCrew::enter, &place) == 0;
  }

  void join(std::size_t seat) noexcept {
    static_cast<void>(::pthread_join(seats_[seat].thread, nullptr));
  }

  // The kernel's futex: the word is compared and the thread put to sleep
  // at once, so a wake between the caller's check and the sleep is not
  // lost. Private: only this process's threads share the word.
  static void wait(std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept {
    static_cast<void>(::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0));
  }
  static void wake(std::atomic<std::uint32_t>& word) noexcept {
    static_cast<void>(
        ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, kEveryone, nullptr, nullptr, 0));
  }

 private:
  struct Seat {
    void (*run)(void*) noexcept = nullptr;
    void* argument = nullptr;
    pthread_t thread{};
  };

  static void* enter(void* place) noexcept {
    const Seat& seat = *static_cast<const Seat*>(place);
    seat.run(seat.argument);
    return nullptr;
  }

  static constexpr int kEveryone = 1 << 30;

  pthread_attr_t attributes_{};
  bool ready_ = false;
  std::array<Seat, kMaxThreads> seats_{};
};
static_assert(ThreadCrew<PosixCrew>);
// The atomic's value is the word itself, where the kernel compares it.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  alignof(std::atomic<std::uint32_t>) >= alignof(std::uint32_t),
              "a futex is a plain 32-bit word");

// Memory for the workers' buffers, mapped from the
// system when asked for and returned when the read is done; none when the
// system refuses it.
class Mapping {
 public:
  Mapping() noexcept = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() {
    if (data_ != nullptr) {
      ::munmap(data_, size_);
    }
  }

  [[nodiscard]] std::span<char> get(std::size_t size) noexcept {
    void* const memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      return {};
    }
    data_ = static_cast<char*>(memory);
    size_ = size;
    return {data_, size_};
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};
static_assert(MemorySource<Mapping>);

}  // namespace

std::optional<FileTokens> read_file_tokens(int fd, std::span<char> block,
                                           const ByteScanner& scanner) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0 || info.st_size < start) {
    return std::nullopt;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const auto from = static_cast<std::uint64_t>(start);
  // Planned for as many CPUs as the reader has seats, which gives threads
  // to every file large enough for them; the CPUs the process may use are
  // counted only once the tokens outlast what is read alone.
  const ReadPlan plan = plan_read(size - from, block.size(), kMaxThreads);
  if (plan.threads < 2) {
    return std::nullopt;
  }

  const DescriptorFile file(fd);
  Mapping memory;
  PosixCrew crew;
  const FileTokens tokens =
      read_tokens_at(file, from, size, block, plan, memory, crew, scanner, &usable_cpus);
  static_cast<void>(::lseek(fd, static_cast<off_t>(tokens.resume), SEEK_SET));
  return tokens;
}

}  // namespace digitsum
