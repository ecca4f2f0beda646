#include "platform/linux/process_tree_cgroup_linux.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/system/log.h"
#include "core/system/small_file.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far above what these files hold: the mount table of a machine with many
// thousands of mounts is a few MiB, and a leaf's process list no larger.
constexpr std::uintmax_t PROC_FILE_LIMIT = std::uintmax_t{64} << 20;

std::optional<pid_t> to_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

std::atomic<unsigned> trees_made{0};

bool write_text(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

std::vector<pid_t> read_pids(const fs::path& procs) {
  std::vector<pid_t> pids;
  std::istringstream lines(read_small_file(procs, PROC_FILE_LIMIT).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (auto pid = to_pid(line)) pids.push_back(*pid);
  }
  return pids;
}

// Where the cgroup v2 hierarchy is mounted, and the part of it the mount shows.
struct Hierarchy {
  fs::path mount_point;
  std::string root;
};

std::optional<Hierarchy> cgroup2_mount() {
  std::istringstream lines(read_small_file("/proc/self/mountinfo", PROC_FILE_LIMIT).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    // id parent dev root mount-point options [optional...] - type source options
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream tail(line.substr(separator + 3));
    std::string type;
    tail >> type;
    if (type != "cgroup2") continue;
    std::istringstream head(line.substr(0, separator));
    std::string id, parent, dev, root, mount_point;
    head >> id >> parent >> dev >> root >> mount_point;
    // Escaped blanks and the like are not worth undoing: such a mount is passed over.
    if (mount_point.find('\\') != std::string::npos) continue;
    return Hierarchy{mount_point, root};
  }
  return std::nullopt;
}

// The program's own cgroup v2 folder.
std::optional<fs::path> own_cgroup() {
  const auto mount = cgroup2_mount();
  if (!mount) return std::nullopt;
  std::istringstream lines(read_small_file("/proc/self/cgroup", PROC_FILE_LIMIT).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("0::/")) continue;
    std::string path = line.substr(3);
    if (mount->root != "/") {
      if (!path.starts_with(mount->root)) return std::nullopt;
      path = path.substr(mount->root.size());
    }
    const fs::path folder = mount->mount_point / fs::path(path).relative_path();
    if (::access((folder / "cgroup.procs").c_str(), W_OK) != 0) return std::nullopt;
    return folder;
  }
  return std::nullopt;
}

std::string tree_name() {
  return "orvane-run-" + std::to_string(::getpid()) + "-" + std::to_string(++trees_made);
}

bool populated(const fs::path& leaf) {
  const std::string events = read_small_file(leaf / "cgroup.events", PROC_FILE_LIMIT).value_or("");
  return events.find("populated 0") == std::string::npos;
}

void wait_until_empty(const fs::path& leaf) {
  const Clock::time_point deadline = Clock::now() + END_WAIT;
  while (populated(leaf) && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
}

// The kernel ends the whole leaf at once where it can; else the leaf is
// frozen, so that nothing in it can start more, and each member is ended.
void end_cgroup(const fs::path& leaf) {
  if (!write_text(leaf / "cgroup.kill", "1")) {
    write_text(leaf / "cgroup.freeze", "1");
    const Clock::time_point deadline = Clock::now() + END_WAIT;
    for (;;) {
      const std::vector<pid_t> members = read_pids(leaf / "cgroup.procs");
      if (members.empty() || Clock::now() > deadline) break;
      for (const pid_t pid : members) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(1ms);
    }
  }
  wait_until_empty(leaf);
}

void remove_leaf(const fs::path& leaf) {
  // A member that has just exited may keep the leaf busy for a moment.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (::rmdir(leaf.c_str()) == 0 || errno == ENOENT) return;
    if (errno != EBUSY) return;
    std::this_thread::sleep_for(2ms);
  }
}

}  // namespace

bool process_trees_have_cgroups() {
  const auto parent = own_cgroup();
  if (!parent) return false;
  const fs::path probe = *parent / tree_name();
  if (::mkdir(probe.c_str(), 0755) != 0) return false;
  ::rmdir(probe.c_str());
  return true;
}

std::unique_ptr<CgroupTree> CgroupTree::make() {
  const auto parent = own_cgroup();
  if (!parent) return nullptr;
  const fs::path leaf = *parent / tree_name();
  if (::mkdir(leaf.c_str(), 0755) != 0) return nullptr;
  const int leaf_fd = ::open(leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (leaf_fd < 0) {
    ::rmdir(leaf.c_str());
    return nullptr;
  }
  static std::once_flag noted;
  std::call_once(noted, [&] {
    write_log("process trees: a cgroup leaf for each run, under " + parent->string());
  });
  return std::unique_ptr<CgroupTree>(new CgroupTree(leaf, leaf_fd));
}

CgroupTree::~CgroupTree() {
  ::close(leaf_fd_);
  remove_leaf(leaf_);
}

std::expected<pid_t, int> CgroupTree::start(const std::filesystem::path& program,
                                            const std::vector<std::string>& args,
                                            std::vector<std::string> environment,
                                            ChildSetup setup) {
  setup.leads = ChildLeads::Group;
  setup.cgroup = leaf_fd_;
  const auto started = spawn_child(program, args, std::move(environment), setup);
  if (!started) return std::unexpected(started.error());
  child_ = started->pid;
  if (started->outside_cgroup != 0) {
    outside_ = true;
    write_log("process trees: a child runs outside its run's cgroup (" +
              std::system_category().message(started->outside_cgroup) +
              "): what leaves its process group is not ended with it");
  }
  return child_;
}

void CgroupTree::end() {
  if (child_ <= 0) return;
  // The child is unreaped, so its group's id is still its own.
  if (outside_) ::kill(-child_, SIGKILL);
  end_cgroup(leaf_);
}

}  // namespace orvane
