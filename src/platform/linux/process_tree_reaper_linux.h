#pragma once

#include <filesystem>
#include <string_view>

#include "platform/linux/process_tree_linux.h"
#include "platform/linux/unique_fd.h"

namespace orvane {

// The reaper program's file name, installed beside the program's modules.
inline constexpr std::string_view REAPER_NAME = "orvane-reaper";

// A run's processes without a cgroup: the program starts the reaper
// (reaper_main.cpp), which is the subreaper of that run alone, starts the
// child, reaps all the child leaves and ends it all when the child ends or
// when the program closes its end of their socket (ending with the program,
// however it ends). The program waits for the reaper alone. Where the
// reaper cannot start, the child starts without it, leading its group, with
// one log line: what leaves that group is then not ended with the run.
class ReaperTree final : public ProcessTree {
 public:
  explicit ReaperTree(std::filesystem::path reaper);
  ~ReaperTree() override;

  std::expected<pid_t, int> start(const std::filesystem::path& program,
                                  const std::vector<std::string>& args,
                                  std::vector<std::string> environment, ChildSetup setup) override;
  void end() override;

 private:
  std::filesystem::path reaper_;
  pid_t child_ = -1;
  // Our end of the socket the reaper listens on; none without a reaper.
  UniqueFd socket_;
};

}  // namespace orvane
