#ifndef DIGITSUM_READ_READ_PLAN_HPP
#define DIGITSUM_READ_READ_PLAN_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace digitsum {

// How the rest of a large regular file is read: by how many threads, in
// chunks of what size, and how far ahead of what is joined they may read.
struct ReadPlan {
  std::size_t threads = 1;  // 1: in order, as a stream
  std::uint64_t chunk_size = 0;
  // How much is read in order before any thread starts, at least one
  // block.
  std::uint64_t alone = 0;
  // The most chunks taken and not yet joined at any moment: the ring of
  // their results has this many slots.
  std::size_t window = 0;
  // Chunks that may be taken before any is joined; from there the window
  // grows by one for each chunk joined, up to `window`.
  std::size_t ramp = 0;

  friend bool operator==(const ReadPlan&, const ReadPlan&) = default;
};

// The block every read asks for, in order or in a chunk. 256 KiB: a
// quarter of an enlarged pipe, and half of a typical L2 cache, so a block
// copied out of the kernel is still in cache when it is scanned.
inline constexpr std::size_t kBlockSize = std::size_t{256} << 10U;
// What a thread takes at a time: large enough that taking one is rare,
// small enough that the last ones leave no thread idle for long, and that
// a window of them is little to read in vain.
inline constexpr std::uint64_t kChunkSize = std::uint64_t{8} << 20U;
// Read in order before any thread starts. A thread costs its start, some
// 0.1 ms of the calling thread's time on the virtual machines measured, and
// as much again before it runs and after it stops: about what reading this
// much in order takes, so tokens that end this early start no thread, and
// those that end later pay no more than twice for the threads.
inline constexpr std::uint64_t kReadAlone = std::uint64_t{4} << 20U;
// Past what is read alone, threads pay only when this much is left: their
// first reads are cold, and the last chunks leave some of them idle.
inline constexpr std::uint64_t kParallelFrom = std::uint64_t{32} << 20U;
// Threads grow as the square root of the size in units of this much (see
// plan_read).
inline constexpr std::uint64_t kThreadScale = std::uint64_t{6} << 20U;
// Past some 12 threads the copies out of the page cache share the memory's
// bandwidth and add little; a few more cover a slow chunk.
inline constexpr std::size_t kMaxThreads = 16;
// Chunks in flight per thread: one read, one done and waiting to be joined
// behind a slower one.
inline constexpr std::size_t kWindowPerThread = 2;
inline constexpr std::size_t kMaxWindow = kMaxThreads * kWindowPerThread;
// Chunks in flight before any is joined: a read whose tokens settle early
// costs at most these and as many again as it needed.
inline constexpr std::size_t kRampChunks = 4;

// Bytes read past the joined prefix at any moment: at most a window of
// chunks, whatever the file's size.
static_assert(kMaxWindow * kChunkSize <= std::uint64_t{256} << 20U);
static_assert(kRampChunks <= 2 * kWindowPerThread && kMaxWindow % kMaxThreads == 0);

// a / b rounded up, for b > 0, without the overflow of (a + b - 1) / b.
[[nodiscard]] constexpr std::uint64_t divide_up(std::uint64_t a, std::uint64_t b) noexcept {
  return a / b + (a % b != 0 ? 1U : 0U);
}

// The largest n with n * n <= x.
[[nodiscard]] constexpr std::uint64_t square_root(std::uint64_t x) noexcept {
  std::uint64_t low = 0;
  std::uint64_t high = std::uint64_t{1} << 32U;  // (2^32)^2 > x for every x
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (middle <= x / middle) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

// Whether threads may pay for `left` bytes from the reader's offset to the
// file's end, read in blocks of `block_size` bytes: whether at least
// kParallelFrom is left after what is read alone.
[[nodiscard]] constexpr bool threads_may_pay(std::uint64_t left, std::size_t block_size) noexcept {
  const std::uint64_t alone = std::max<std::uint64_t>(kReadAlone, block_size);
  return block_size != 0 && left >= kParallelFrom && left - kParallelFrom >= alone;
}

// The plan for `left` bytes from the reader's offset to the file's end, read
// in blocks of `block_size` bytes, by a process that may run on `cpus` CPUs.
//
// Reading a cached file is copying it out of the page cache, and the
// threads' copies share the memory's bandwidth: each thread more adds less
// speed than the one before, while every copy grows slower, so the CPU time
// grows faster than the speed (docs/performance.md has the figures).
// The count grows as the square root of the size in units of kThreadScale,
// up to where the copies reach the memory's limit on large files, and never
// beyond the CPUs, kMaxThreads or the chunks: 2 threads at 48 MiB, 12 at
// 1 GB, 13 at 1 GiB, 16 from 1.5 GiB on. Chunks are whole blocks, so that
// every read of a chunk is a read a reader in order makes too, at the same
// offset and of the same size.
[[nodiscard]] constexpr ReadPlan plan_read(std::uint64_t left, std::size_t block_size,
                                           std::size_t cpus) noexcept {
  const std::uint64_t block = block_size;
  if (cpus < 2 || !threads_may_pay(left, block_size)) {
    return {};
  }
  const std::uint64_t chunk_size = divide_up(kChunkSize, block) * block;
  const std::uint64_t chunks = divide_up(left, chunk_size);
  const std::uint64_t by_size = std::max<std::uint64_t>(2, square_root(left / kThreadScale));
  const auto threads =
      static_cast<std::size_t>(std::min<std::uint64_t>({cpus, kMaxThreads, chunks, by_size}));
  const std::size_t window = kWindowPerThread * threads;
  return {threads, chunk_size, std::max<std::uint64_t>(kReadAlone, block), window,
          std::min(kRampChunks, window)};
}

namespace plan_checks {
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20U;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30U;
constexpr std::size_t kBlock = kBlockSize;
static_assert(divide_up(0, 3) == 0 && divide_up(6, 3) == 2 && divide_up(7, 3) == 3 &&
              divide_up(~std::uint64_t{0}, 2) == std::uint64_t{1} << 63U);
static_assert(square_root(0) == 0 && square_root(80) == 8 && square_root(81) == 9 &&
              square_root(~std::uint64_t{0}) == 0xffffffffU);
// Small files, one CPU: no threads.
static_assert(plan_read(kParallelFrom + kReadAlone - 1, kBlock, 16).threads == 1);
static_assert(plan_read(kParallelFrom + kReadAlone, kBlock, 16).threads == 2);
static_assert(plan_read(kGiB, kBlock, 1).threads == 1);
// The figures above.
static_assert(plan_read(48 * kMiB, kBlock, 64).threads == 2);
static_assert(plan_read(std::uint64_t{1000} * 1000 * 1000, kBlock, 64).threads == 12);
static_assert(plan_read(kGiB, kBlock, 64).threads == 13);
static_assert(plan_read(3 * kGiB / 2, kBlock, 64).threads == 16);
static_assert(plan_read(4 * kGiB, kBlock, 15).threads == 15);
// Fixed chunks of whole blocks, however large the file; a window of two
// chunks a thread, of 256 MiB at most.
static_assert(plan_read(kGiB, kBlock, 8) == ReadPlan{8, 8 * kMiB, kReadAlone, 16, kRampChunks});
static_assert(plan_read(std::uint64_t{1} << 40U, kBlock, 64) ==
              ReadPlan{kMaxThreads, 8 * kMiB, kReadAlone, kMaxWindow, kRampChunks});
static_assert(plan_read(~std::uint64_t{0} >> 1U, kBlock, 64).chunk_size == 8 * kMiB);
static_assert(plan_read(kGiB, 3 * kMiB, 8).chunk_size == 9 * kMiB);
static_assert(plan_read(48 * kMiB, kBlock, 64).window == 4 &&
              plan_read(48 * kMiB, kBlock, 64).ramp == 4);
}  // namespace plan_checks

}  // namespace digitsum

#endif  // DIGITSUM_READ_READ_PLAN_HPP
