#ifndef DIGITSUM_CORE_READ_PLAN_HPP
#define DIGITSUM_CORE_READ_PLAN_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace digitsum {

// How the rest of a large regular file is read: by how many threads, in
// chunks of what size.
struct ReadPlan {
  std::size_t threads = 1;  // 1: in order, as a stream
  std::uint64_t chunk_size = 0;
  // Chunks enough to cover every byte left, however much of it is read in
  // order before the threads start.
  std::uint64_t chunks = 0;
  // How much is read in order before any thread starts, at least one
  // block.
  std::uint64_t alone = 0;

  friend bool operator==(const ReadPlan&, const ReadPlan&) = default;
};

// What a thread takes at a time: large enough that taking one is rare,
// small enough that the last ones leave no thread idle for long.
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
inline constexpr std::size_t kMaxThreads = 32;
// Chunks grow with the file beyond this many, so that the table of their
// results stays small (about 1 MiB).
inline constexpr std::uint64_t kMaxChunks = 4096;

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
// file's end, read in blocks of `block_size` bytes: whether more than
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
// grows faster than the speed (docs/performance.md has the figures: at 1 GB,
// 12 threads read in a quarter to a fifth of one's time, for 1.4 to 1.7
// times its CPU time on a quiet machine and 2.2 on a busy one).
// The count grows as the square root of the size in units of kThreadScale,
// up to where the copies reach the memory's limit on large files, and never
// beyond the CPUs, kMaxThreads or the chunks: 2 threads at 48 MiB, 12 at
// 1 GB, 13 at 1 GiB, 22 at 3 GiB, 26 at 4 GiB. Chunks are whole blocks, so
// that every read but a chunk's last is a whole block.
[[nodiscard]] constexpr ReadPlan plan_read(std::uint64_t left, std::size_t block_size,
                                           std::size_t cpus) noexcept {
  const std::uint64_t block = block_size;
  if (cpus < 2 || !threads_may_pay(left, block_size)) {
    return {};
  }
  const std::uint64_t least = std::max(kChunkSize, divide_up(left, kMaxChunks));
  const std::uint64_t chunk_size = divide_up(least, block) * block;
  const std::uint64_t chunks = divide_up(left, chunk_size);
  const std::uint64_t by_size = std::max<std::uint64_t>(2, square_root(left / kThreadScale));
  const auto threads =
      static_cast<std::size_t>(std::min<std::uint64_t>({cpus, kMaxThreads, chunks, by_size}));
  return {threads, chunk_size, chunks, std::max<std::uint64_t>(kReadAlone, block)};
}

namespace plan_checks {
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20U;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30U;
constexpr std::size_t kBlock = std::size_t{256} << 10U;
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
static_assert(plan_read(3 * kGiB, kBlock, 64).threads == 22);
static_assert(plan_read(4 * kGiB, kBlock, 64).threads == 26);
static_assert(plan_read(4 * kGiB, kBlock, 15).threads == 15);
// 8 MiB chunks up to kMaxChunks of them, then larger ones, whole blocks.
static_assert(plan_read(kGiB, kBlock, 8) == ReadPlan{8, 8 * kMiB, 128, kReadAlone});
static_assert(plan_read(kGiB + 1, kBlock, 8).chunks == 129);
static_assert(plan_read(std::uint64_t{1} << 40U, kBlock, 8).chunk_size == 256 * kMiB);
static_assert(plan_read((std::uint64_t{1} << 40U) + 1, kBlock, 8).chunk_size ==
              256 * kMiB + kBlock);
static_assert(plan_read((std::uint64_t{1} << 40U) + 1, kBlock, 8).chunks <= kMaxChunks);
static_assert(plan_read(~std::uint64_t{0} >> 1U, kBlock, 64).chunks <= kMaxChunks);
}  // namespace plan_checks

}  // namespace digitsum

#endif  // DIGITSUM_CORE_READ_PLAN_HPP
