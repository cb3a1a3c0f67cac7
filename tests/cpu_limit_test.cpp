// The CPU limit of the process's control groups, read from made-up trees
// of /proc and /sys/fs/cgroup files in a temporary directory: cgroup v2,
// v1 and both at once, the limits of ancestors, containers' mount roots,
// and files that are malformed or cannot be read.

#include "io/cpu_limit.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One entry of a made-up tree: a file with its text, or, for a file that
// cannot be read, a directory or a file without permissions.
struct Entry {
  enum class Kind { kFile, kDirectory, kNoPermission };
  std::string path;
  std::string text;
  Kind kind = Kind::kFile;
};

Entry file(std::string path, std::string text) { return {std::move(path), std::move(text)}; }
Entry directory(std::string path) { return {std::move(path), "", Entry::Kind::kDirectory}; }
Entry no_permission(std::string path, std::string text) {
  return {std::move(path), std::move(text), Entry::Kind::kNoPermission};
}

// A temporary directory, removed with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    std::string name = "/tmp/digitsum-cpu-limit-XXXXXX";
    if (::mkdtemp(name.data()) != nullptr) {
      root_ = name;
    }
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree() {
    if (!root_.empty()) {
      std::error_code ignored;
      // Permissions are given back first, so that nothing stays behind.
      for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
      fs::remove_all(root_, ignored);
    }
  }

  [[nodiscard]] const fs::path& root() const { return root_; }

  void add(const Entry& entry) const {
    const fs::path path = root_ / entry.path;
    fs::create_directories(path.parent_path());
    if (entry.kind == Entry::Kind::kDirectory) {
      fs::create_directories(path);
      return;
    }
    std::ofstream(path, std::ios::binary) << entry.text;
    if (entry.kind == Entry::Kind::kNoPermission) {
      fs::permissions(path, fs::perms::none);
    }
  }

 private:
  fs::path root_;
};

// A line of /proc/self/mountinfo, with an optional field before the
// separator as most systems have.
std::string mount(const std::string& root, const std::string& point, const std::string& type,
                  const std::string& options) {
  return "30 25 0:26 " + root + " " + point + " rw,nosuid,nodev shared:4 - " + type + " " + type +
         " " + options + "\n";
}

const std::string kV2Mount = mount("/", "/sys/fs/cgroup", "cgroup2", "rw,nsdelegate");
const std::string kV1Mount = mount("/", "/sys/fs/cgroup/cpu,cpuacct", "cgroup", "rw,cpu,cpuacct");
constexpr const char* kV1Dir = "sys/fs/cgroup/cpu,cpuacct/";

// The three files of a v2 process in group /app/job, mounted at
// /sys/fs/cgroup, whose own cpu.max holds `own`.
std::vector<Entry> v2_job(const std::string& own) {
  return {file("proc/self/cgroup", "0::/app/job\n"), file("proc/self/mountinfo", kV2Mount),
          file("sys/fs/cgroup/app/job/cpu.max", own)};
}

// A v1 process in group /job of the cpu,cpuacct hierarchy.
std::vector<Entry> v1_job(const std::string& quota, const std::string& period) {
  return {file("proc/self/cgroup", "4:cpu,cpuacct:/job\n"), file("proc/self/mountinfo", kV1Mount),
          file(std::string(kV1Dir) + "job/cpu.cfs_quota_us", quota),
          file(std::string(kV1Dir) + "job/cpu.cfs_period_us", period)};
}

std::vector<Entry> plus(std::vector<Entry> entries, const std::vector<Entry>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// The v2 job's parent, /app, limited to 5 CPUs: whatever its own file
// holds, the limit is at most 5.
std::vector<Entry> v2_job_under_five(const std::string& own) {
  return plus(v2_job(own), {file("sys/fs/cgroup/app/cpu.max", "500000 100000\n")});
}

// The v1 job with the hierarchy's root group limited to 5 CPUs.
std::vector<Entry> v1_job_under_five(const std::string& quota, const std::string& period) {
  return plus(v1_job(quota, period), {file(std::string(kV1Dir) + "cpu.cfs_quota_us", "500000\n"),
                                      file(std::string(kV1Dir) + "cpu.cfs_period_us", "100000\n")});
}

struct LimitCase {
  std::string name;
  std::vector<Entry> entries;
  std::size_t limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

std::vector<LimitCase> limit_cases() {
  std::vector<LimitCase> cases = {
      {.name = "no_files", .entries = {}, .limit = 0},
      {.name = "no_mountinfo",
       .entries = {file("proc/self/cgroup", "0::/\n"),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n")},
       .limit = 0},
      {.name = "mountinfo_unreadable",
       .entries = {file("proc/self/cgroup", "0::/\n"), directory("proc/self/mountinfo"),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n")},
       .limit = 0},

      // cgroup v2.
      {.name = "v2_unlimited", .entries = v2_job("max 100000\n"), .limit = 0},
      {.name = "v2_below_one_cpu", .entries = v2_job("50000 100000\n"), .limit = 1},
      {.name = "v2_rounded_up", .entries = v2_job("250000 100000\n"), .limit = 3},
      {.name = "v2_whole_cpus", .entries = v2_job("400000 100000\n"), .limit = 4},
      {.name = "v2_short_period", .entries = v2_job("100000 40000\n"), .limit = 3},
      {.name = "v2_without_newline", .entries = v2_job("700000 100000"), .limit = 7},
      {.name = "v2_parent_tighter",
       .entries =
           plus(v2_job("400000 100000\n"), {file("sys/fs/cgroup/app/cpu.max", "100000 100000\n")}),
       .limit = 1},
      {.name = "v2_own_tighter", .entries = v2_job_under_five("200000 100000\n"), .limit = 2},
      {.name = "v2_own_unlimited_parent_limited",
       .entries = v2_job_under_five("max 100000\n"),
       .limit = 5},
      {.name = "v2_limit_at_the_mount_point",
       .entries = {file("proc/self/cgroup", "0::/a/b/c\n"), file("proc/self/mountinfo", kV2Mount),
                   file("sys/fs/cgroup/a/b/c/cpu.max", "max 100000\n"),
                   file("sys/fs/cgroup/cpu.max", "300000 100000\n")},
       .limit = 3},
      {.name = "v2_nothing_above_the_mount_point",
       .entries = {file("proc/self/cgroup", "0::/app\n"),
                   file("proc/self/mountinfo",
                        mount("/", "/sys/fs/cgroup/unified", "cgroup2", "rw")),
                   file("sys/fs/cgroup/unified/app/cpu.max", "600000 100000\n"),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n")},
       .limit = 6},
      {.name = "v2_in_the_root_group",
       .entries = {file("proc/self/cgroup", "0::/\n"), file("proc/self/mountinfo", kV2Mount),
                   file("sys/fs/cgroup/cpu.max", "200000 100000\n")},
       .limit = 2},

      // cgroup v1.
      {.name = "v1_quota", .entries = v1_job("150000\n", "50000\n"), .limit = 3},
      {.name = "v1_unlimited", .entries = v1_job("-1\n", "100000\n"), .limit = 0},
      {.name = "v1_own_unlimited_parent_limited",
       .entries = v1_job_under_five("-1\n", "100000\n"),
       .limit = 5},
      {.name = "v1_own_tighter", .entries = v1_job_under_five("200000\n", "100000\n"), .limit = 2},
      {.name = "v1_without_period",
       .entries = {file("proc/self/cgroup", "4:cpu,cpuacct:/job\n"),
                   file("proc/self/mountinfo", kV1Mount),
                   file(std::string(kV1Dir) + "job/cpu.cfs_quota_us", "100000\n"),
                   file(std::string(kV1Dir) + "cpu.cfs_quota_us", "300000\n"),
                   file(std::string(kV1Dir) + "cpu.cfs_period_us", "100000\n")},
       .limit = 3},
      // Only the hierarchy with "cpu" itself, in /proc/self/cgroup and in the
      // mount's options, counts; the others hold tighter limits.
      {.name = "v1_cpu_among_other_controllers",
       .entries = {file("proc/self/cgroup", "3:cpuacct:/decoy\n2:cpu:/real\n1:name=cpu:/decoy\n"),
                   file("proc/self/mountinfo",
                        mount("/", "/sys/fs/cgroup/cpuacct", "cgroup", "rw,cpuacct") +
                            mount("/", "/sys/fs/cgroup/named", "cgroup", "rw,name=cpu") +
                            mount("/", "/sys/fs/cgroup/cpu", "cgroup", "rw,cpu")),
                   file("sys/fs/cgroup/cpuacct/real/cpu.cfs_quota_us", "100000\n"),
                   file("sys/fs/cgroup/cpuacct/real/cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/named/real/cpu.cfs_quota_us", "100000\n"),
                   file("sys/fs/cgroup/named/real/cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/cpu/decoy/cpu.cfs_quota_us", "100000\n"),
                   file("sys/fs/cgroup/cpu/decoy/cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/cpu/real/cpu.cfs_quota_us", "300000\n"),
                   file("sys/fs/cgroup/cpu/real/cpu.cfs_period_us", "100000\n")},
       .limit = 3},

      // Both at once: v1's cpu hierarchy and a v2 one, with or without the
      // cpu controller; the tighter limit wins, whichever is mounted first.
      {.name = "hybrid_v1_limit_v2_without_controllers",
       .entries = {file("proc/self/cgroup", "12:cpu,cpuacct:/s\n0::/s\n"),
                   file("proc/self/mountinfo",
                        kV1Mount + mount("/", "/sys/fs/cgroup/unified", "cgroup2", "rw")),
                   file(std::string(kV1Dir) + "s/cpu.cfs_quota_us", "200000\n"),
                   file(std::string(kV1Dir) + "s/cpu.cfs_period_us", "100000\n")},
       .limit = 2},
      {.name = "hybrid_v2_tighter",
       .entries = {file("proc/self/cgroup", "12:cpu,cpuacct:/s\n0::/s\n"),
                   file("proc/self/mountinfo",
                        kV1Mount + mount("/", "/sys/fs/cgroup/unified", "cgroup2", "rw")),
                   file(std::string(kV1Dir) + "s/cpu.cfs_quota_us", "500000\n"),
                   file(std::string(kV1Dir) + "s/cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/unified/s/cpu.max", "200000 100000\n")},
       .limit = 2},
      {.name = "hybrid_v1_tighter",
       .entries = {file("proc/self/cgroup", "0::/s\n12:cpu,cpuacct:/s\n"),
                   file("proc/self/mountinfo",
                        kV1Mount + mount("/", "/sys/fs/cgroup/unified", "cgroup2", "rw")),
                   file(std::string(kV1Dir) + "s/cpu.cfs_quota_us", "200000\n"),
                   file(std::string(kV1Dir) + "s/cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/unified/s/cpu.max", "600000 100000\n")},
       .limit = 2},

      // Containers: the mount shows the hierarchy from the container's group
      // down, so the process's path is taken relative to the mount's root.
      {.name = "container_v2_mount_root",
       .entries = {file("proc/self/cgroup", "0::/docker/abc\n"),
                   file("proc/self/mountinfo",
                        mount("/docker/abc", "/sys/fs/cgroup", "cgroup2", "rw")),
                   file("sys/fs/cgroup/cpu.max", "200000 100000\n"),
                   file("sys/fs/cgroup/docker/abc/cpu.max", "100000 100000\n")},
       .limit = 2},
      {.name = "container_v1_mount_root_below_the_limit",
       .entries = {file("proc/self/cgroup", "5:cpu,cpuacct:/pod/ctr\n"),
                   file("proc/self/mountinfo",
                        mount("/pod", "/sys/fs/cgroup/cpu,cpuacct", "cgroup", "rw,cpu,cpuacct")),
                   file(std::string(kV1Dir) + "ctr/cpu.cfs_quota_us", "-1\n"),
                   file(std::string(kV1Dir) + "ctr/cpu.cfs_period_us", "100000\n"),
                   file(std::string(kV1Dir) + "cpu.cfs_quota_us", "300000\n"),
                   file(std::string(kV1Dir) + "cpu.cfs_period_us", "100000\n"),
                   file("sys/fs/cgroup/cpu.cfs_quota_us", "100000\n"),
                   file("sys/fs/cgroup/cpu.cfs_period_us", "100000\n")},
       .limit = 3},
      // A mount root that is the group's name without its last letter does
      // not hold the group; the second mount, of the whole tree, does.
      {.name = "mount_root_matches_whole_components",
       .entries = {file("proc/self/cgroup", "0::/docker/abc\n"),
                   file("proc/self/mountinfo",
                        mount("/docker/ab", "/sys/fs/cgroup", "cgroup2", "rw") +
                            mount("/", "/mnt/all", "cgroup2", "rw")),
                   file("sys/fs/cgroup/c/cpu.max", "100000 100000\n"),
                   file("sys/fs/cgroupc/cpu.max", "100000 100000\n"),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n"),
                   file("mnt/all/docker/abc/cpu.max", "300000 100000\n")},
       .limit = 3},
      {.name = "mount_root_with_trailing_slash",
       .entries = {file("proc/self/cgroup", "0::/docker/abc/job\n"),
                   file("proc/self/mountinfo",
                        mount("/docker/abc/", "/sys/fs/cgroup", "cgroup2", "rw")),
                   file("sys/fs/cgroup/job/cpu.max", "200000 100000\n")},
       .limit = 2},
      // A group path that climbs out of the mount is not followed.
      {.name = "group_path_with_dot_dot",
       .entries = {file("proc/self/cgroup", "0::/../x\n"), file("proc/self/mountinfo", kV2Mount),
                   file("sys/fs/x/cpu.max", "100000 100000\n"),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n")},
       .limit = 0},
      // mountinfo writes a space in a path as \040.
      {.name = "escaped_mount_point",
       .entries = {file("proc/self/cgroup", "0::/app\n"),
                   file("proc/self/mountinfo",
                        mount("/", "/sys/fs/cgroup\\040v2", "cgroup2", "rw")),
                   file("sys/fs/cgroup v2/app/cpu.max", "200000 100000\n"),
                   file("sys/fs/cgroup\\040v2/app/cpu.max", "100000 100000\n")},
       .limit = 2},
      {.name = "escaped_mount_root",
       .entries = {file("proc/self/cgroup", "0::/my job/task\n"),
                   file("proc/self/mountinfo",
                        mount("/my\\040job", "/sys/fs/cgroup", "cgroup2", "rw")),
                   file("sys/fs/cgroup/task/cpu.max", "200000 100000\n")},
       .limit = 2},
      // Lines longer than a read, and files of many reads.
      {.name = "long_lines_skipped",
       .entries = {file("proc/self/cgroup", "0::/" + std::string(5000, 'y') + "\n0::/app\n"),
                   file("proc/self/mountinfo",
                        mount("/", "/" + std::string(9000, 'x'), "cgroup2", "rw") + kV2Mount),
                   file("sys/fs/cgroup/app/cpu.max", "200000 100000\n")},
       .limit = 2},
      // A mount line without its root and mount point would read the group
      // from the tree's top; a root or mount point too long for a path is
      // skipped whole.
      {.name = "mount_lines_malformed_or_too_long",
       .entries = {file("proc/self/cgroup", "0::/app\n"),
                   file("proc/self/mountinfo",
                        "30 25 0:26 - cgroup2 cgroup2 rw\n" +
                            mount("/" + std::string(5000, 'r'), "/sys/fs/cgroup", "cgroup2", "rw") +
                            mount("/", "/" + std::string(4090, 'p'), "cgroup2", "rw") + kV2Mount),
                   file("app/cpu.max", "100000 100000\n"),
                   file("sys/fs/cgroup/app/cpu.max", "200000 100000\n")},
       .limit = 2},
      {.name = "proc_files_without_final_newline",
       .entries = {file("proc/self/cgroup", "0::/app"),
                   file("proc/self/mountinfo", kV2Mount.substr(0, kV2Mount.size() - 1)),
                   file("sys/fs/cgroup/app/cpu.max", "200000 100000\n")},
       .limit = 2},
      // A v2 hierarchy the process is not listed in says nothing of it, not
      // even its root group's limit.
      {.name = "v2_mounted_without_a_group",
       .entries = {file("proc/self/cgroup", "4:cpu,cpuacct:/job\n"),
                   file("proc/self/mountinfo", kV2Mount + kV1Mount),
                   file("sys/fs/cgroup/cpu.max", "100000 100000\n"),
                   file(std::string(kV1Dir) + "job/cpu.cfs_quota_us", "300000\n"),
                   file(std::string(kV1Dir) + "job/cpu.cfs_period_us", "100000\n")},
       .limit = 3},
  };

  // Many mounts before the cgroup's, so that mountinfo takes several reads.
  std::string mounts;
  for (int i = 0; i < 300; ++i) {
    mounts += mount("/", "/run/user/" + std::to_string(i), "tmpfs", "rw,size=1024k");
  }
  cases.push_back({.name = "many_mounts",
                   .entries = {file("proc/self/cgroup", "0::/app\n"),
                               file("proc/self/mountinfo", mounts + kV2Mount),
                               file("sys/fs/cgroup/app/cpu.max", "200000 100000\n")},
                   .limit = 2});

  // A cpu.max or v1 file that is malformed or unreadable is no limit: only
  // the parent's 5 CPUs count. Each would read as a tighter limit if taken
  // leniently (a number's prefix, a wrapped or absolute value, a default).
  const std::vector<std::pair<std::string, std::string>> bad_cpu_max = {
      {"garbage", "garbage\n"},
      {"empty", ""},
      {"blank_line", "\n"},
      {"negative_period", "100000 -100000\n"},
      {"zero_period", "100000 0\n"},
      {"negative_quota", "-100000 100000\n"},
      {"zero_quota", "0 100000\n"},
      {"quota_without_period", "100000\n"},
      {"extra_word", "100000 100000 100000\n"},
      {"trailing_junk", "100000x 100000\n"},
      {"plus_sign", "+100000 100000\n"},
      {"quota_overflow", "18446744073709551617 100000\n"},
      {"period_overflow", "400000 18446744073709651616\n"},
  };
  for (const auto& [name, text] : bad_cpu_max) {
    cases.push_back(
        {.name = "v2_malformed_" + name, .entries = v2_job_under_five(text), .limit = 5});
  }
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> bad_cfs = {
      {"quota_garbage", {"abc\n", "100000\n"}},
      {"quota_empty", {"", "100000\n"}},
      {"quota_negative", {"-2\n", "100000\n"}},
      {"quota_zero", {"0\n", "100000\n"}},
      {"quota_overflow", {"18446744073709551617\n", "100000\n"}},
      {"quota_two_numbers", {"100000 100000\n", "100000\n"}},
      {"period_garbage", {"100000\n", "abc\n"}},
      {"period_empty", {"100000\n", ""}},
      {"period_zero", {"100000\n", "0\n"}},
      {"period_negative", {"100000\n", "-100000\n"}},
      {"period_overflow", {"400000\n", "18446744073709651616\n"}},
  };
  for (const auto& [name, files] : bad_cfs) {
    cases.push_back({.name = "v1_malformed_" + name,
                     .entries = v1_job_under_five(files.first, files.second),
                     .limit = 5});
  }
  // A file that cannot be read: a directory in its place, or, where the
  // tests do not run as root, a file without permissions.
  cases.push_back(
      {.name = "v2_cpu_max_unreadable",
       .entries = {file("proc/self/cgroup", "0::/app/job\n"), file("proc/self/mountinfo", kV2Mount),
                   directory("sys/fs/cgroup/app/job/cpu.max"),
                   file("sys/fs/cgroup/app/cpu.max", "500000 100000\n")},
       .limit = 5});
  cases.push_back({.name = "v1_quota_unreadable",
                   .entries = {file("proc/self/cgroup", "4:cpu,cpuacct:/job\n"),
                               file("proc/self/mountinfo", kV1Mount),
                               directory(std::string(kV1Dir) + "job/cpu.cfs_quota_us"),
                               file(std::string(kV1Dir) + "job/cpu.cfs_period_us", "100000\n"),
                               file(std::string(kV1Dir) + "cpu.cfs_quota_us", "500000\n"),
                               file(std::string(kV1Dir) + "cpu.cfs_period_us", "100000\n")},
                   .limit = 5});
  cases.push_back(
      {.name = "v2_cpu_max_without_permission",
       .entries = {file("proc/self/cgroup", "0::/app/job\n"), file("proc/self/mountinfo", kV2Mount),
                   no_permission("sys/fs/cgroup/app/job/cpu.max", "100000 100000\n"),
                   file("sys/fs/cgroup/app/cpu.max", "500000 100000\n")},
       .limit = 5});
  return cases;
}

class CgroupCpuLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(CgroupCpuLimit, IsTheTightestQuotaFound) {
  const LimitCase& c = GetParam();
  bool needs_permissions = false;
  for (const Entry& entry : c.entries) {
    needs_permissions = needs_permissions || entry.kind == Entry::Kind::kNoPermission;
  }
  if (needs_permissions && ::geteuid() == 0) {
    GTEST_SKIP() << "root reads files without permissions";
  }
  const TempTree tree;
  ASSERT_FALSE(tree.root().empty());
  for (const Entry& entry : c.entries) {
    tree.add(entry);
  }
  EXPECT_EQ(digitsum::cgroup_cpu_limit(tree.root().c_str()), c.limit);
  // The same tree named with a trailing slash.
  EXPECT_EQ(digitsum::cgroup_cpu_limit((tree.root().string() + "/").c_str()), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Trees, CgroupCpuLimit, testing::ValuesIn(limit_cases()),
                         [](const testing::TestParamInfo<LimitCase>& param) {
                           return param.param.name;
                         });

struct CombineCase {
  std::size_t affinity;
  std::size_t limit;
  std::size_t cpus;
};

class CpusWithinLimit : public testing::TestWithParam<CombineCase> {};

TEST_P(CpusWithinLimit, IsTheAffinityBoundedByTheLimit) {
  const CombineCase& c = GetParam();
  EXPECT_EQ(digitsum::cpus_within_limit(c.affinity, c.limit), c.cpus)
      << "affinity " << c.affinity << ", limit " << c.limit;
}

INSTANTIATE_TEST_SUITE_P(Cases, CpusWithinLimit,
                         testing::Values(CombineCase{8, 0, 8}, CombineCase{8, 3, 3},
                                         CombineCase{2, 5, 2}, CombineCase{4, 4, 4},
                                         CombineCase{0, 0, 1}, CombineCase{0, 6, 1},
                                         CombineCase{1, 1, 1}));

}  // namespace
