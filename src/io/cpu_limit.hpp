#ifndef DIGITSUM_IO_CPU_LIMIT_HPP
#define DIGITSUM_IO_CPU_LIMIT_HPP

// How many CPUs the process may keep busy: its affinity mask, bounded by
// the CPU quota of its control groups on Linux.

#include <algorithm>
#include <cstddef>

namespace digitsum {

// The number of CPUs the CPU quota of the process's control groups allows,
// each quota rounded up to whole CPUs, or 0 when no quota applies or none
// can be read. The tightest quota wins, over the cgroup v1 "cpu" hierarchy
// and the cgroup v2 one alike, and over the process's own group and every
// group above it up to the mount point. Files that are missing, unreadable
// or malformed count as no quota; nothing is allocated.
//
// `root` is the directory the system's files are read under: "" or "/" for
// the real ones, <root>/proc/self/cgroup, <root>/proc/self/mountinfo and the
// mounted cgroup files, each under <root>, otherwise. Linux only.
[[nodiscard]] std::size_t cgroup_cpu_limit(const char* root) noexcept;

// The CPUs to plan threads for: `affinity`, the CPUs the process may run
// on, bounded by `limit` (0: none), and at least one.
[[nodiscard]] constexpr std::size_t cpus_within_limit(std::size_t affinity,
                                                      std::size_t limit) noexcept {
  const std::size_t cpus = limit == 0 ? affinity : std::min(affinity, limit);
  return std::max(cpus, std::size_t{1});
}

}  // namespace digitsum

#endif  // DIGITSUM_IO_CPU_LIMIT_HPP
