// Reading a large regular file with several threads at once, on POSIX.

#include "io/file_tokens.hpp"

#include "io/descriptor.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace digitsum {
namespace {

static_assert(sizeof(off_t) >= sizeof(std::uint64_t), "files are read with 64-bit offsets");

// What a thread takes at a time: large enough that taking one is rare,
// small enough that the last ones leave no thread idle for long.
constexpr std::uint64_t kChunkSize = std::uint64_t{8} << 20U;
// Past the first block, threads pay only when this much is left: a thread
// costs some 40 us to start and join, and its first reads are cold.
constexpr std::uint64_t kParallelFrom = std::uint64_t{32} << 20U;
// The threads share the memory's bandwidth, so each one more adds less
// speed than the one before, while every thread's reads grow slower and
// its CPU time longer. Thread counts as the square root of the size in
// units of this much keep the CPU time within about 1.5 times one
// thread's: 2 threads at 48 MiB, 8 at 1 GB, 16 at 3 GiB.
constexpr std::uint64_t kThreadScale = std::uint64_t{12} << 20U;
constexpr std::size_t kMaxThreads = 32;
// Chunks grow with the file beyond this many, so that the table of their
// results stays small (about 1 MiB).
constexpr std::uint64_t kMaxChunks = 4096;
// A worker's stack: summarising needs little.
constexpr std::size_t kStackSize = std::size_t{128} << 10U;

// The largest n with n * n <= x.
constexpr std::uint64_t square_root(std::uint64_t x) noexcept {
  std::uint64_t n = 0;
  while ((n + 1) * (n + 1) <= x) {
    ++n;
  }
  return n;
}
static_assert(square_root(0) == 0 && square_root(80) == 8 && square_root(81) == 9);

// How many CPUs the process may run on: its affinity mask.
std::size_t usable_cpus() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

// Reads at most buffer.size() bytes at `offset`, retrying interruptions.
Transfer read_at(int fd, std::span<char> buffer, std::uint64_t offset) noexcept {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got >= 0) {
      return {static_cast<std::size_t>(got), 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

// What the threads made of one chunk.
struct ChunkResult {
  // Of the chunk's bytes, or of those up to where the file ended or the
  // chunk settles the input.
  ChunkSummary summary;
  int error = 0;       // a read of it failed
  bool ended = false;  // the file ended inside it: it has shrunk
};

// One region of a file, [begin, end), read chunk by chunk by any number of
// threads, each with a buffer of its own, the chunks taken in order. Once a
// chunk settles the input, no later chunk is needed, and none is read.
class ChunkedRead {
 public:
  ChunkedRead(int fd, std::uint64_t begin, std::uint64_t end, std::uint64_t chunk_size,
              std::span<ChunkResult> results, const ByteScanner& scanner) noexcept
      : fd_(fd),
        begin_(begin),
        end_(end),
        chunk_size_(chunk_size),
        results_(results),
        scanner_(scanner),
        last_needed_(static_cast<std::uint32_t>(results.size() - 1)) {}

  // Takes chunks until none is left that is needed.
  void work(std::span<char> buffer) noexcept {
    for (;;) {
      const std::uint32_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= results_.size() || !needed(index)) {
        return;
      }
      read_chunk(index, buffer);
    }
  }

  // The results, read once every thread is done.
  [[nodiscard]] std::span<const ChunkResult> results() const noexcept {
    return results_.first(static_cast<std::size_t>(last_needed_.load()) + 1);
  }

 private:
  [[nodiscard]] bool needed(std::uint32_t index) const noexcept {
    return index <= last_needed_.load(std::memory_order_relaxed);
  }

  void read_chunk(std::uint32_t index, std::span<char> buffer) noexcept {
    ChunkResult& result = results_[index];
    const std::uint64_t from = begin_ + index * chunk_size_;
    const std::uint64_t to = std::min(end_, from + chunk_size_);
    for (std::uint64_t at = from; at < to;) {
      // A chunk before this one settles the input: this one is not needed,
      // and is left unfinished.
      if (!needed(index)) {
        return;
      }
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
      const Transfer got = read_at(fd_, buffer.first(want), at);
      if (got.error != 0) {
        result.error = got.error;
        break;
      }
      if (got.bytes == 0) {
        result.ended = true;
        break;
      }
      result.summary =
          concat(result.summary, summarize_chunk({buffer.data(), got.bytes}, scanner_));
      at += got.bytes;
      if (settles(result.summary)) {
        settle_at(index);
        break;
      }
    }
  }

  void settle_at(std::uint32_t index) noexcept {
    std::uint32_t last = last_needed_.load(std::memory_order_relaxed);
    while (index < last && !last_needed_.compare_exchange_weak(last, index)) {
    }
  }

  int fd_;
  std::uint64_t begin_;
  std::uint64_t end_;
  std::uint64_t chunk_size_;
  std::span<ChunkResult> results_;
  const ByteScanner& scanner_;
  std::atomic<std::uint32_t> next_{0};
  std::atomic<std::uint32_t> last_needed_;
};

// A worker thread's part: the read it helps with, and its buffer.
struct Worker {
  ChunkedRead* read = nullptr;
  std::span<char> buffer;
  pthread_t thread{};
};

void* run_worker(void* argument) noexcept {
  auto* worker = static_cast<Worker*>(argument);
  worker->read->work(worker->buffer);
  return nullptr;
}

// Memory for the chunk table and the workers' buffers, from the system,
// returned when the read is done; empty when the system refuses it. Its
// pages are all made at once: as each thread first touched its buffer, its
// page faults would wait for the lock on the address space that creating
// the next thread's stack holds.
class Mapping {
 public:
  explicit Mapping(std::size_t size) noexcept : size_(size) {
    void* const memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    data_ = memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() {
    if (data_ != nullptr) {
      ::munmap(data_, size_);
    }
  }
  [[nodiscard]] char* data() const noexcept { return data_; }

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

// The state of the scan: the summary of the file from the start offset, and
// how far it reaches.
struct Scan {
  int fd;
  std::uint64_t start;
  ChunkSummary prefix;
  std::uint64_t at;     // the offset up to which prefix summarises
  bool at_end = false;  // the file has ended
  int error = 0;

  [[nodiscard]] bool finished() const noexcept {
    return at_end || error != 0 || first_tokens(prefix).ended;
  }

  // Reads one block at `at` and joins it.
  void read_block(std::span<char> block, const ByteScanner& scanner) noexcept {
    const Transfer got = read_at(fd, block, at);
    if (got.error != 0) {
      error = got.error;
      return;
    }
    at_end = got.bytes == 0;
    prefix = concat(prefix, summarize_chunk({block.data(), got.bytes}, scanner));
    at += got.bytes;
  }
};

// Reads [scan.at, end) with several threads, when the memory for them can
// be had, and joins what they made; otherwise leaves it to be read in
// order.
void read_in_parallel(Scan& scan, std::uint64_t end, std::size_t cpus, std::span<char> block,
                      const ByteScanner& scanner) noexcept {
  const std::uint64_t left = end - scan.at;
  const std::uint64_t block_size = block.size();
  const std::uint64_t chunk_size =
      std::max(kChunkSize, (left / kMaxChunks + block_size) / block_size * block_size);
  const std::uint64_t chunks = (left + chunk_size - 1) / chunk_size;
  const std::size_t threads = static_cast<std::size_t>(std::min<std::uint64_t>(
      {cpus, kMaxThreads, chunks, std::max<std::uint64_t>(2, square_root(left / kThreadScale))}));

  // The table, then one buffer for each worker; the calling thread uses
  // `block`.
  const std::size_t table_size =
      (static_cast<std::size_t>(chunks) * sizeof(ChunkResult) + 4095U) / 4096U * 4096U;
  const Mapping memory(table_size + (threads - 1) * block.size());
  if (memory.data() == nullptr) {
    return;
  }
  auto* const table = reinterpret_cast<ChunkResult*>(memory.data());
  for (std::size_t i = 0; i < chunks; ++i) {
    ::new (static_cast<void*>(table + i)) ChunkResult{};
  }
  ChunkedRead read(scan.fd, scan.at, end, chunk_size, {table, static_cast<std::size_t>(chunks)},
                   scanner);

  std::array<Worker, kMaxThreads> workers{};
  std::size_t started = 0;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    static_cast<void>(::pthread_attr_setstacksize(&attributes, kStackSize));
    for (; started + 1 < threads; ++started) {
      Worker& worker = workers[started];
      worker.read = &read;
      worker.buffer = {memory.data() + table_size + started * block.size(), block.size()};
      if (::pthread_create(&worker.thread, &attributes, run_worker, &worker) != 0) {
        break;  // fewer threads, then
      }
    }
    ::pthread_attr_destroy(&attributes);
  }
  read.work(block);
  for (std::size_t i = 0; i < started; ++i) {
    ::pthread_join(workers[i].thread, nullptr);
  }

  // Joined in order, up to the chunk that settles the input, a failed read
  // or the point where the file ended.
  for (const ChunkResult& result : read.results()) {
    if (result.error != 0) {
      scan.error = result.error;
      return;
    }
    scan.prefix = concat(scan.prefix, result.summary);
    scan.at += result.summary.size;
    scan.at_end = result.ended;
    if (scan.finished()) {
      return;
    }
  }
}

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
  if (size - from < block.size() + kParallelFrom) {
    return std::nullopt;
  }
  const std::size_t cpus = usable_cpus();
  if (cpus < 2) {
    return std::nullopt;
  }

  Scan scan{fd, from, {}, from};
  scan.read_block(block, scanner);
  if (!scan.finished() && scan.at < size) {
    read_in_parallel(scan, size, cpus, block, scanner);
  }
  // What is left: the rest, if the threads could not be had, and bytes
  // written to the file since it was measured.
  while (!scan.finished()) {
    scan.read_block(block, scanner);
  }

  FileTokens result{first_tokens(scan.prefix), scan.error};
  // A sequential reader would stand right after the second token.
  const std::uint64_t stop = result.tokens.ended ? from + result.tokens.end : scan.at;
  static_cast<void>(::lseek(fd, static_cast<off_t>(stop), SEEK_SET));
  return result;
}

}  // namespace digitsum
