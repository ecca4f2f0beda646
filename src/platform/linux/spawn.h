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

// How a child starts. The default is ours in every respect: our streams,
// folder, descriptors, group and signal settings.
struct ChildSetup {
  ChildStream input;
  ChildStream output;
  ChildStream error;
  // Empty: ours.
  std::filesystem::path working_dir;
  // Every descriptor above the standard streams closed in the child (where
  // the C library offers it).
  bool close_other_descriptors = false;
  ChildLeads leads = ChildLeads::Nothing;
  // Every signal at its default and none blocked, whatever ours are.
  bool default_signals = false;
};

// Starts the program, without a shell, with the arguments after its own name
// and the environment given as NAME=value entries: every child of this
// system starts here. The child's id, or the errno of the failure.
std::expected<pid_t, int> spawn_child(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      std::vector<std::string> environment,
                                      const ChildSetup& setup);

}  // namespace orvane
