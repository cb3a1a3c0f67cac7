// The CPU quota of the process's control groups on Linux, read from
// /proc/self/cgroup (which group the process is in, per hierarchy),
// /proc/self/mountinfo (where each hierarchy is mounted) and the quota
// files of the group and its ancestors: cpu.max on cgroup v2,
// cpu.cfs_quota_us and cpu.cfs_period_us on cgroup v1.

#include "io/cpu_limit.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace digitsum {
namespace {

// Linux's PATH_MAX, the terminating zero included.
constexpr std::size_t kPathSize = 4096;
// The longest line read; a longer one is skipped whole.
constexpr std::size_t kLineSize = 4096;

// A path (or any text) built in place, always zero-terminated.
class Path {
 public:
  // Appends `part`; false, and the path unchanged, when it does not fit.
  [[nodiscard]] bool append(std::string_view part) noexcept {
    if (part.size() >= kPathSize - size_) {
      return false;
    }
    std::copy(part.begin(), part.end(), text_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += part.size();
    text_[size_] = '\0';
    return true;
  }

  [[nodiscard]] bool push_back(char byte) noexcept { return append({&byte, 1}); }

  // Drops everything from `size` on.
  void truncate(std::size_t size) noexcept {
    size_ = std::min(size, size_);
    text_[size_] = '\0';
  }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] const char* c_str() const noexcept { return text_.data(); }
  [[nodiscard]] std::string_view view() const noexcept { return {text_.data(), size_}; }

 private:
  std::array<char, kPathSize> text_{};
  std::size_t size_ = 0;
};

// A file read line by line through one fixed buffer. A file that cannot
// be opened has no lines; a read error ends the lines, dropping the one
// it cut short.
class LineReader {
 public:
  explicit LineReader(const char* path) noexcept : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() {
    if (fd_ >= 0) {
      static_cast<void>(::close(fd_));
    }
  }

  // The next line, without its newline, valid until the next call; nothing
  // at the end. A last line without a newline counts.
  [[nodiscard]] std::optional<std::string_view> next() noexcept {
    for (;;) {
      const std::string_view held(buffer_.data() + start_, end_ - start_);
      if (const std::size_t newline = held.find('\n'); newline != std::string_view::npos) {
        start_ += newline + 1;
        if (skipping_) {
          skipping_ = false;
          continue;
        }
        return std::string_view(held.data(), newline);
      }
      if (done_) {
        start_ = end_;
        if (held.empty() || skipping_) {
          return std::nullopt;
        }
        return held;
      }
      // The rest of the line moves to the front to make room; a line that
      // fills the whole buffer is dropped up to its newline.
      if (start_ != 0) {
        std::copy(held.begin(), held.end(), buffer_.begin());
        start_ = 0;
      }
      end_ = held.size();
      if (skipping_ || end_ == buffer_.size()) {
        skipping_ = true;
        end_ = 0;
      }
      fill();
    }
  }

 private:
  void fill() noexcept {
    if (fd_ < 0) {
      done_ = true;
      return;
    }
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (got > 0) {
        end_ += static_cast<std::size_t>(got);
        return;
      }
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        skipping_ = true;
      }
      done_ = true;
      return;
    }
  }

  int fd_;
  bool done_ = false;
  bool skipping_ = false;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::array<char, kLineSize> buffer_{};
};

// Splits `text` at each `separator`: the next field, and `text` left with
// what follows it.
std::string_view next_field(std::string_view& text, char separator) noexcept {
  const std::size_t end = std::min(text.find(separator), text.size());
  const std::string_view field(text.data(), end);
  text.remove_prefix(end == text.size() ? end : end + 1);
  return field;
}

// Whether the comma-separated `list` holds `word` as a whole item.
bool lists(std::string_view list, std::string_view word) noexcept {
  while (!list.empty()) {
    if (next_field(list, ',') == word) {
      return true;
    }
  }
  return false;
}

// The whitespace-separated words of `line`, up to `words.size()`; how many
// there are, or words.size() + 1 when there are more.
template <std::size_t N>
std::size_t split_words(std::string_view line, std::array<std::string_view, N>& words) noexcept {
  constexpr std::string_view kBlanks = " \t\r";
  std::size_t count = 0;
  for (;;) {
    const std::size_t begin = line.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) {
      return count;
    }
    if (count == N) {
      return N + 1;
    }
    line.remove_prefix(begin);
    const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
    words[count] = std::string_view(line.data(), end);
    ++count;
    line.remove_prefix(end);
  }
}

// The whole of `text` as a decimal number, with no blank, excess or plus
// sign; a minus sign only for a signed type.
template <class Integer>
std::optional<Integer> parse_number(std::string_view text) noexcept {
  Integer value{};
  const char* const last = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc{} || stop != last) {
    return std::nullopt;
  }
  return value;
}

// A quota of `quota` per `period` as whole CPUs, rounded up; 0 (none) for a
// period of 0 or a quota of 0, which the kernel does not allow either.
std::size_t whole_cpus(std::uint64_t quota, std::uint64_t period) noexcept {
  if (quota == 0 || period == 0) {
    return 0;
  }
  const std::uint64_t cpus = quota / period + (quota % period != 0 ? 1U : 0U);
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(cpus, std::numeric_limits<std::size_t>::max()));
}

// The tighter of two limits, where 0 is none.
std::size_t tighter(std::size_t limit, std::size_t other) noexcept {
  if (limit == 0 || other == 0) {
    return limit | other;
  }
  return std::min(limit, other);
}

// Hands the first line of the file `directory`/`name` to `parse` and
// returns its result, or a value-initialised one when the file has no
// line. `directory` is left as it was.
template <class Parse>
std::invoke_result_t<Parse, std::string_view> with_first_line(Path& directory,
                                                              std::string_view name,
                                                              Parse parse) noexcept {
  const std::size_t size = directory.size();
  if (!directory.push_back('/') || !directory.append(name)) {
    directory.truncate(size);
    return {};
  }
  LineReader reader(directory.c_str());
  directory.truncate(size);
  const std::optional<std::string_view> line = reader.next();
  if (!line) {
    return {};
  }
  return parse(*line);
}

// The limit of one cgroup v2 group: cpu.max, "QUOTA PERIOD" or "max PERIOD".
std::size_t v2_group_limit(Path& directory) noexcept {
  return with_first_line(directory, "cpu.max", [](std::string_view line) noexcept {
    std::array<std::string_view, 2> words{};
    if (split_words(line, words) != words.size() || words[0] == "max") {
      return std::size_t{0};
    }
    const auto quota = parse_number<std::uint64_t>(words[0]);
    const auto period = parse_number<std::uint64_t>(words[1]);
    return quota && period ? whole_cpus(*quota, *period) : 0;
  });
}

// One number alone on a line.
template <class Integer>
std::optional<Integer> lone_number(std::string_view line) noexcept {
  std::array<std::string_view, 1> words{};
  if (split_words(line, words) != words.size()) {
    return std::nullopt;
  }
  return parse_number<Integer>(words[0]);
}

// The limit of one cgroup v1 group: cpu.cfs_quota_us, -1 for none, per
// cpu.cfs_period_us.
std::size_t v1_group_limit(Path& directory) noexcept {
  const std::optional<std::int64_t> quota =
      with_first_line(directory, "cpu.cfs_quota_us", lone_number<std::int64_t>);
  if (!quota || *quota <= 0) {
    return 0;
  }
  const std::optional<std::uint64_t> period =
      with_first_line(directory, "cpu.cfs_period_us", lone_number<std::uint64_t>);
  return period ? whole_cpus(static_cast<std::uint64_t>(*quota), *period) : 0;
}

enum class Version { kOne, kTwo };

// The tightest limit of the groups from `directory`, the process's own,
// up through its ancestors to the hierarchy's mount point, whose path is
// the first `top` bytes of `directory`. `directory` is consumed.
std::size_t hierarchy_limit(Path& directory, std::size_t top, Version version) noexcept {
  std::size_t limit = 0;
  for (;;) {
    limit = tighter(
        limit, version == Version::kTwo ? v2_group_limit(directory) : v1_group_limit(directory));
    const std::size_t slash = directory.view().rfind('/');
    if (directory.size() <= top || slash == std::string_view::npos || slash < top) {
      return limit;
    }
    directory.truncate(slash);
  }
}

// Appends a path field of mountinfo to `path`, decoding the kernel's octal
// escapes (\040 for a space, \011, \012, \134); other backslashes stay.
// False when it does not fit or decodes to a zero byte.
bool append_decoded(Path& path, std::string_view field) noexcept {
  while (!field.empty()) {
    char byte = field.front();
    std::size_t used = 1;
    if (byte == '\\' && field.size() >= 4) {
      unsigned value = 0;
      bool octal = true;
      for (const char digit : std::string_view(field.data() + 1, 3)) {
        const auto code = static_cast<unsigned char>(digit);
        octal = octal && code >= '0' && code <= '7';
        if (octal) {
          value = value * 8U + (code - unsigned{'0'});
        }
      }
      if (octal && value <= 0xFFU) {
        if (value == 0) {
          return false;
        }
        byte = static_cast<char>(static_cast<unsigned char>(value));
        used = 4;
      }
    }
    if (!path.push_back(byte)) {
      return false;
    }
    field.remove_prefix(used);
  }
  return true;
}

// `path` without its trailing slashes, so that "/" is the empty string.
std::string_view without_trailing_slashes(std::string_view path) noexcept {
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

// Whether a path has ".." or "." as a component; such a group path would
// reach outside the mount.
bool has_dot_component(std::string_view path) noexcept {
  while (!path.empty()) {
    const std::string_view part = next_field(path, '/');
    if (part == "." || part == "..") {
      return true;
    }
  }
  return false;
}

// The process's group in the v1 "cpu" hierarchy and in the v2 one, as
// /proc/self/cgroup names them (absolute from the hierarchy's root).
struct Groups {
  Path v1;
  Path v2;
  bool has_v1 = false;
  bool has_v2 = false;
};

void read_groups(const Path& root, Groups& groups) noexcept {
  Path file = root;
  if (!file.append("/proc/self/cgroup")) {
    return;
  }
  LineReader reader(file.c_str());
  while (const auto line = reader.next()) {
    // ID:CONTROLLERS:PATH, where the path may hold colons of its own.
    std::string_view rest = *line;
    const std::string_view id = next_field(rest, ':');
    if (rest.empty()) {
      continue;
    }
    const std::string_view controllers = next_field(rest, ':');
    const std::string_view path = rest;
    if (path.empty() || path.front() != '/' || has_dot_component(path)) {
      continue;
    }
    if (id == "0" && controllers.empty() && !groups.has_v2) {
      groups.has_v2 = groups.v2.append(path);
    } else if (lists(controllers, "cpu") && !groups.has_v1) {
      groups.has_v1 = groups.v1.append(path);
    }
  }
}

// The fields of a mountinfo line that tell a cgroup mount: the root of the
// mount within its hierarchy, where it is mounted, its file system type
// and its super block options.
struct MountFields {
  std::string_view root;
  std::string_view point;
  std::string_view type;
  std::string_view options;
};

// ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
std::optional<MountFields> mount_fields(std::string_view line) noexcept {
  MountFields fields;
  for (int skip = 0; skip < 3; ++skip) {
    static_cast<void>(next_field(line, ' '));
  }
  fields.root = next_field(line, ' ');
  fields.point = next_field(line, ' ');
  // The options, then the optional fields up to the separator.
  for (std::string_view field = next_field(line, ' '); field != "-";
       field = next_field(line, ' ')) {
    if (line.empty()) {
      return std::nullopt;
    }
  }
  fields.type = next_field(line, ' ');
  static_cast<void>(next_field(line, ' '));
  fields.options = next_field(line, ' ');
  if (fields.root.empty() || fields.point.empty()) {
    return std::nullopt;
  }
  return fields;
}

// The limit of the hierarchy mounted as `fields`, when the process's group
// `group` lies within the mount's root; nothing otherwise.
std::optional<std::size_t> mount_limit(const Path& root, const MountFields& fields,
                                       std::string_view group, Version version) noexcept {
  Path mount_root;
  if (!append_decoded(mount_root, fields.root)) {
    return std::nullopt;
  }
  const std::string_view prefix = without_trailing_slashes(mount_root.view());
  // The root must be the group itself or one of its ancestors, component
  // by component: /docker/ab does not hold /docker/abc.
  if (group.size() < prefix.size() || std::string_view(group.data(), prefix.size()) != prefix ||
      (group.size() > prefix.size() && group[prefix.size()] != '/')) {
    return std::nullopt;
  }
  std::string_view below = group;
  below.remove_prefix(prefix.size());
  Path directory = root;
  Path point;
  if (!append_decoded(point, fields.point) ||
      !directory.append(without_trailing_slashes(point.view()))) {
    return std::nullopt;
  }
  const std::size_t top = directory.size();
  if (!directory.append(without_trailing_slashes(below))) {
    return std::nullopt;
  }
  return hierarchy_limit(directory, top, version);
}

}  // namespace

std::size_t cgroup_cpu_limit(const char* root) noexcept {
  Path base;
  if (!base.append(without_trailing_slashes(root == nullptr ? "" : root))) {
    return 0;
  }
  Groups groups;
  read_groups(base, groups);
  if (!groups.has_v1 && !groups.has_v2) {
    return 0;
  }
  Path file = base;
  if (!file.append("/proc/self/mountinfo")) {
    return 0;
  }
  // The first mount of each hierarchy that shows the process's group.
  std::size_t limit = 0;
  LineReader reader(file.c_str());
  while (const auto line = reader.next()) {
    const std::optional<MountFields> fields = mount_fields(*line);
    if (!fields) {
      continue;
    }
    std::optional<std::size_t> found;
    if (groups.has_v2 && fields->type == "cgroup2") {
      found = mount_limit(base, *fields, groups.v2.view(), Version::kTwo);
      groups.has_v2 = !found;
    } else if (groups.has_v1 && fields->type == "cgroup" && lists(fields->options, "cpu")) {
      found = mount_limit(base, *fields, groups.v1.view(), Version::kOne);
      groups.has_v1 = !found;
    }
    limit = tighter(limit, found.value_or(0));
  }
  return limit;
}

}  // namespace digitsum
