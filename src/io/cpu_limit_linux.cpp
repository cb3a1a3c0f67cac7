// The CPU quota of the process's control groups on Linux, read from
// /proc/self/cgroup (which group the process is in, per hierarchy),
// /proc/self/mountinfo (where each hierarchy is mounted) and the quota
// files of the group and its ancestors: cpu.max on cgroup v2,
// cpu.cfs_quota_us and cpu.cfs_period_us on cgroup v1.

#include "io/cpu_limit.hpp"

#include "read/read_plan.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace digitsum {
namespace {

using Path = std::array<char, PATH_MAX>;

// The longest line read, room for a mount's root and mount point; a longer
// one is skipped.
constexpr std::size_t kLineSize = std::size_t{2} * PATH_MAX;

constexpr std::uint64_t kNoLimit = UINT64_MAX;

// `parts` one after another in `path`, zero-terminated; nothing, and `path`
// unchanged, when they do not fit.
std::optional<std::string_view> join(Path& path,
                                     std::initializer_list<std::string_view> parts) noexcept {
  const std::size_t size =
      std::accumulate(parts.begin(), parts.end(), std::size_t{0},
                      [](std::size_t sum, std::string_view part) { return sum + part.size(); });
  if (size >= path.size()) {
    return std::nullopt;
  }
  char* end = path.data();
  for (const std::string_view part : parts) {
    end = std::copy(part.begin(), part.end(), end);
  }
  *end = '\0';
  return std::string_view(path.data(), size);
}

// `text` cut at its first `separator`: what comes before and what after;
// all of it and nothing when there is none.
std::pair<std::string_view, std::string_view> split(std::string_view text,
                                                    std::string_view separator) noexcept {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) {
    return {text, {}};
  }
  const std::size_t rest = at + separator.size();
  return {{text.data(), at}, {text.data() + rest, text.size() - rest}};
}

// Whether `list`, cut at each `separator`, has `item` as a whole part.
bool has_part(std::string_view list, std::string_view separator, std::string_view item) noexcept {
  while (!list.empty()) {
    const auto [part, rest] = split(list, separator);
    if (part == item) {
      return true;
    }
    list = rest;
  }
  return false;
}

// The space-separated field `index` of `text`, from 0; empty when there
// are fewer.
std::string_view field(std::string_view text, std::size_t index) noexcept {
  for (; index > 0; --index) {
    text = split(text, " ").second;
  }
  return split(text, " ").first;
}

// `path` without its trailing slashes, so that "/" is the empty string.
std::string_view without_trailing_slashes(std::string_view path) noexcept {
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

// A path as mountinfo writes it, decoded into `out`: a space, tab, newline
// and backslash are \040, \011, \012 and \134. Empty when it does not fit.
std::string_view unescape(std::string_view text, Path& out) noexcept {
  constexpr std::array<std::pair<std::string_view, char>, 4> kEscapes = {
      {{"\\040", ' '}, {"\\011", '\t'}, {"\\012", '\n'}, {"\\134", '\\'}}};
  if (text.size() >= out.size()) {
    return {};
  }
  std::size_t size = 0;
  while (!text.empty()) {
    char byte = text.front();
    std::size_t used = 1;
    for (const auto& [escape, plain] : kEscapes) {
      if (text.starts_with(escape)) {
        byte = plain;
        used = escape.size();
      }
    }
    out[size++] = byte;
    text.remove_prefix(used);
  }
  return {out.data(), size};
}

// Calls `each` with every line of the file at `path`, without its newline,
// the last one even without. A line longer than kLineSize is skipped; a
// file that cannot be opened has no lines, and a read error ends them.
template <class Each>
void for_each_line(const char* path, Each each) noexcept {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  std::array<char, kLineSize> buffer{};
  std::size_t held = 0;   // the start of a line, at the front
  bool skipping = false;  // within a line too long to hold
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (got <= 0) {
      if (got == 0 && held != 0) {
        each(std::string_view(buffer.data(), held));
      }
      break;
    }
    std::string_view text(buffer.data(), held + static_cast<std::size_t>(got));
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
      if (!skipping) {
        each(std::string_view(text.data(), end));
      }
      skipping = false;
      text.remove_prefix(end + 1);
    }
    skipping = skipping || text.size() == buffer.size();
    held = skipping ? 0 : text.size();
    std::memmove(buffer.data(), text.data(), held);
  }
  static_cast<void>(::close(fd));
}

// The first line of the small file `directory`/`name`, read into `text`
// at once; empty when it cannot be read.
std::string_view first_line(std::string_view directory, std::string_view name,
                            std::span<char> text) noexcept {
  Path path;
  const int fd =
      join(path, {directory, "/", name}) ? ::open(path.data(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    return {};
  }
  const ssize_t got = ::read(fd, text.data(), text.size());
  static_cast<void>(::close(fd));
  if (got < 0) {
    return {};
  }
  return split({text.data(), static_cast<std::size_t>(got)}, "\n").first;
}

// The whole of `text` as a decimal number, with no sign or blank; 0 when
// it is not one, which as a quota or a period is no limit (as is v1's -1).
std::uint64_t number(std::string_view text) noexcept {
  std::uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && stop == end ? value : 0;
}

// The CPUs the quota of the group in `directory` allows, rounded up:
// cgroup v2's cpu.max, "QUOTA PERIOD" or "max PERIOD", or v1's
// cpu.cfs_quota_us per cpu.cfs_period_us.
std::uint64_t group_limit(std::string_view directory, bool v2) noexcept {
  std::array<char, 64> text{};
  std::uint64_t quota = 0;
  std::uint64_t period = 0;
  if (v2) {
    const auto [quota_text, period_text] = split(first_line(directory, "cpu.max", text), " ");
    quota = number(quota_text);
    period = number(period_text);
  } else {
    quota = number(first_line(directory, "cpu.cfs_quota_us", text));
    period = number(first_line(directory, "cpu.cfs_period_us", text));
  }
  return quota == 0 || period == 0 ? kNoLimit : divide_up(quota, period);
}

// The tightest limit of `group` and its ancestors, in the hierarchy
// mounted at `point` under `base` that shows its directory `root` there;
// none when the group is not within `root`.
std::uint64_t mount_limit(std::string_view base, std::string_view root, std::string_view point,
                          std::string_view group, bool v2) noexcept {
  // Within the root component by component: /docker/ab does not hold
  // /docker/abc.
  root = without_trailing_slashes(root);
  if (!group.starts_with(root) || (group.size() > root.size() && group[root.size()] != '/')) {
    return kNoLimit;
  }
  group.remove_prefix(root.size());
  Path path;
  const std::optional<std::string_view> own = join(path, {base, point, group});
  if (!own) {
    return kNoLimit;
  }
  const std::size_t top = base.size() + point.size();
  std::uint64_t limit = kNoLimit;
  for (std::string_view directory = without_trailing_slashes(*own);;
       directory.remove_suffix(directory.size() - directory.rfind('/'))) {
    limit = std::min(limit, group_limit(directory, v2));
    if (directory.size() <= top) {
      return limit;
    }
  }
}

}  // namespace

std::size_t cgroup_cpu_limit(const char* root) noexcept {
  const std::string_view base = without_trailing_slashes(root == nullptr ? "" : root);
  Path file;

  // The process's group in the v1 "cpu" hierarchy and in the v2 one, as
  // /proc/self/cgroup names them (from the hierarchy's root); empty for none.
  Path v1_text;
  Path v2_text;
  std::string_view v1;
  std::string_view v2;
  if (join(file, {base, "/proc/self/cgroup"})) {
    for_each_line(file.data(), [&](std::string_view line) noexcept {
      // ID:CONTROLLERS:PATH, where the path may hold colons of its own.
      const auto [id, rest] = split(line, ":");
      const auto [controllers, path] = split(rest, ":");
      // ".." would lead out of the mount.
      if (has_part(path, "/", "..")) {
        return;
      }
      if (id == "0" && controllers.empty()) {
        v2 = join(v2_text, {path}).value_or(v2);
      } else if (has_part(controllers, ",", "cpu")) {
        v1 = join(v1_text, {path}).value_or(v1);
      }
    });
  }

  // Every mount of each hierarchy that shows the process's group.
  std::uint64_t limit = kNoLimit;
  if (join(file, {base, "/proc/self/mountinfo"})) {
    for_each_line(file.data(), [&](std::string_view line) noexcept {
      // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
      const auto [mount, filesystem] = split(line, " - ");
      const std::string_view type = field(filesystem, 0);
      const bool is_v2 = type == "cgroup2";
      if (!is_v2 && !(type == "cgroup" && has_part(field(filesystem, 2), ",", "cpu"))) {
        return;
      }
      const std::string_view group = is_v2 ? v2 : v1;
      Path root_text;
      Path point_text;
      const std::string_view mount_root = unescape(field(mount, 3), root_text);
      const std::string_view point = unescape(field(mount, 4), point_text);
      if (!group.empty() && !mount_root.empty() && !point.empty()) {
        limit = std::min(limit, mount_limit(base, mount_root, point, group, is_v2));
      }
    });
  }
  if (limit == kNoLimit) {
    return 0;
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX));
}

}  // namespace digitsum
