// Reading a large regular file with several threads at once, on Linux: the
// file, the threads and the memory that read_tokens_at asks for. Every
// other input is read as a stream.

#include "io/input_tokens.hpp"

#include "io/cpu_limit.hpp"
#include "io/retry_posix.hpp"
#include "read/memory_source.hpp"
#include "read/parallel_read.hpp"
#include "read/positioned_source.hpp"
#include "read/read_plan.hpp"
#include "read/stream_tokens.hpp"
#include "read/thread_crew.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// POSIX threads, with small stacks, each placed at its start on a CPU of
// its own from those the process may run on: the first seats on the CPUs
// after the caller's, the last on the caller's, which only waits while
// they read. Left to itself, the system starts a thread on the CPU of the
// thread that made it, where the two take turns while another CPU idles.
// Once placed, a thread may move: its start is where it ran first.
class PosixCrew {
 public:
  // The lock and the signal live in the read's memory, which is never
  // given back, so they are never destroyed.
  class Signal;
  class Lock {
   public:
    explicit Lock(PosixCrew& /*crew*/) noexcept {}
    void lock() noexcept { static_cast<void>(::pthread_mutex_lock(&mutex_)); }
    void unlock() noexcept { static_cast<void>(::pthread_mutex_unlock(&mutex_)); }

   private:
    friend class Signal;
    pthread_mutex_t mutex_ = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
  };
  class Signal {
   public:
    explicit Signal(PosixCrew& /*crew*/) noexcept {}
    void wait(Lock& lock) noexcept {
      static_cast<void>(::pthread_cond_wait(&condition_, &lock.mutex_));
    }
    void wake_all() noexcept { static_cast<void>(::pthread_cond_broadcast(&condition_)); }

   private:
    pthread_cond_t condition_ = PTHREAD_COND_INITIALIZER;
  };

  PosixCrew() noexcept = default;
  PosixCrew(const PosixCrew&) = delete;
  PosixCrew& operator=(const PosixCrew&) = delete;
  ~PosixCrew() {
    if (ready_) {
      ::pthread_attr_destroy(&attributes_);
    }
  }

  [[nodiscard]] bool start(std::size_t seat, void* (*run)(void*) noexcept,
                           void* argument) noexcept {
    if (!prepared_) {
      prepare();
    }
    if (!ready_) {
      return false;
    }
    if (cpus_ != 0) {
      cpu_set_t place;
      CPU_ZERO(&place);
      CPU_SET(cpu_of_[seat % cpus_], &place);
      static_cast<void>(::pthread_attr_setaffinity_np(&attributes_, sizeof place, &place));
    }
    pthread_t thread{};
    if (::pthread_create(&thread, &attributes_, run, argument) != 0) {
      return false;
    }
    // Queued on its CPU, it stays there when its mask widens. Until it is
    // detached, the handle stays valid even if the thread has ended.
    static_cast<void>(::pthread_setaffinity_np(thread, sizeof allowed_, &allowed_));
    static_cast<void>(::pthread_detach(thread));
    return true;
  }

 private:
  // Where the seats go and the threads' attributes, found when the first
  // thread is about to start, so that a read that starts none asks for
  // neither, and from the CPU the caller is on then.
  void prepare() noexcept {
    prepared_ = true;
    CPU_ZERO(&allowed_);
    if (::sched_getaffinity(0, sizeof allowed_, &allowed_) == 0) {
      const int here = ::sched_getcpu();
      const std::size_t first = here < 0 ? 0 : static_cast<std::size_t>(here) + 1;
      for (std::size_t step = 0; step < CPU_SETSIZE && cpus_ < cpu_of_.size(); ++step) {
        const std::size_t cpu = (first + step) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed_)) {
          cpu_of_[cpus_++] = cpu;
        }
      }
    }
    ready_ = ::pthread_attr_init(&attributes_) == 0;
    if (ready_) {
      static_cast<void>(::pthread_attr_setstacksize(&attributes_, kStackSize));
    }
  }

  pthread_attr_t attributes_{};
  bool prepared_ = false;
  bool ready_ = false;
  cpu_set_t allowed_{};
  std::array<std::size_t, kMaxThreads> cpu_of_{};
  std::size_t cpus_ = 0;
};
static_assert(ThreadCrew<PosixCrew>);

// Memory for the read's state and the threads' buffers, mapped from the
// system, and never given back: threads still inside reads that are not
// needed may use it until the process exits.
struct Mapping {
  [[nodiscard]] static std::span<char> get(std::size_t size) noexcept {
    void* const memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      return {};
    }
    return {static_cast<char*>(memory), size};
  }
};
static_assert(MemorySource<Mapping>);

}  // namespace

InputTokens read_input_tokens(DescriptorInput& input, std::span<char> block,
                              const ByteScanner& scanner) noexcept {
  const int fd = input.descriptor();
  struct stat info {};
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  // Planned for as many CPUs as the reader has seats, which gives threads
  // to every file large enough for them; the CPUs the process may use are
  // counted only once the tokens outlast what is read alone.
  const ReadPlan plan =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && start >= 0 && info.st_size >= start
          ? plan_read(static_cast<std::uint64_t>(info.st_size - start), block.size(), kMaxThreads)
          : ReadPlan{};
  if (plan.threads < 2) {
    return read_stream_tokens(input, block, scanner);
  }

  const DescriptorFile file(fd);
  Mapping memory;
  PosixCrew crew;
  const InputTokens tokens = read_tokens_at(file, static_cast<std::uint64_t>(start),
                                            static_cast<std::uint64_t>(info.st_size), block, plan,
                                            memory, crew, scanner, &usable_cpus);
  static_cast<void>(::lseek(fd, static_cast<off_t>(tokens.resume), SEEK_SET));
  return tokens;
}

}  // namespace digitsum
