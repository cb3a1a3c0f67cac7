// The sizes the program's reader of large files reads in, as its plan for a
// large file gives them, for the benchmark to place its inputs' tokens by:
// one line each, a name and a count of bytes (chunks for the ramp).
//   block  what every read asks for
//   alone  what is read in order before any thread starts
//   chunk  what a thread takes at a time, from `alone` on
//   ramp   the chunks that may be taken before any is joined

#include "read/read_plan.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

int main() {
  const digitsum::ReadPlan plan =
      digitsum::plan_read(std::uint64_t{1} << 40U, digitsum::kBlockSize, digitsum::kMaxThreads);
  return std::printf("block %zu\nalone %" PRIu64 "\nchunk %" PRIu64 "\nramp %zu\n",
                     digitsum::kBlockSize, plan.alone, plan.chunk_size, plan.ramp) > 0
             ? 0
             : 1;
}
