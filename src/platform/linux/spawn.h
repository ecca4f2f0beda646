#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace orvane {

// Where a standard stream of the child comes from.
struct ChildStream {
  enum class From { Ours, NullDevice, Descriptor };
  From from = From::Ours;
  int fd = -1;  // with Descriptor: ours, given to the child in the stream's place

  static ChildStream null_device() { return {From::NullDevice, -1}; }
  static ChildStream descriptor(int fd) { return {From::Descriptor, fd}; }
};

// What the child leads: nothing of its own, a process group, or a session.
enum class ChildLeads { Nothing, Group, Session };

// How a child starts. The default is ours in every respect (our streams,
// folder, group, signal settings and cgroup) but one: a child never inherits
// a descriptor beyond the three standard streams and `passed`, whatever the
// program holds open (the web engine's shared memory and sockets would live
// on in a browser that xdg-open starts).
struct ChildSetup {
  ChildStream input;
  ChildStream output;
  ChildStream error;
  // Empty: ours.
  std::filesystem::path working_dir;
  ChildLeads leads = ChildLeads::Nothing;
  // Every signal at its default and none blocked, whatever ours are.
  bool default_signals = false;
  // A cgroup v2 folder, open: the child is in that cgroup before its program
  // runs where the system lets it join; else it runs in ours. -1: ours.
  int cgroup = -1;
  // A descriptor of ours that the child gets as its descriptor 3; -1: none.
  int passed = -1;
};

// A started child; where it could not join the cgroup it was given, the
// system's errno for that (it runs in ours), else 0.
struct SpawnedChild {
  pid_t pid;
  int outside_cgroup = 0;
};

// Starts the program, without a shell, with the arguments after its own name
// and the environment given as NAME=value entries: every child of this
// system starts here. The child, or the errno of the failure (also of its
// exec).
std::expected<SpawnedChild, int> spawn_child(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             std::vector<std::string> environment,
                                             const ChildSetup& setup);

}  // namespace orvane
