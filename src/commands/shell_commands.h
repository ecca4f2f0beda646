#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "commands/command_args.h"
#include "commands/command_context.h"
#include "core/settings/settings.h"

namespace orvane {

// The display chosen by the screen setting, in logical pixels.
struct ScreenInfo {
  double x = 0;
  double y = 0;
  double width = 1920;
  double height = 1080;
  double scale = 1;
  bool operator==(const ScreenInfo&) const = default;
};

// The start record of every page.
struct BootInfo {
  Settings settings;
  ScreenInfo screen;
  std::string version;
  bool cursorPoll = true;
};

// The display's physical rectangle divided by its scale; the fallback record
// (0, 0, 1920 x 1080, scale 1) when there is no display.
ScreenInfo screen_info(const std::optional<Display>& display);

void to_json(nlohmann::ordered_json& out, const ScreenInfo& screen);
void to_json(nlohmann::ordered_json& out, const BootInfo& boot);

// The shell's own commands for the island, the settings and the windows; each
// runs on the main thread and never fails.
BootInfo boot(CommandContext& context);
void save_settings(CommandContext& context, Settings settings);
void finish_setup(CommandContext& context, TextMap connections);
void set_collapsed(CommandContext& context, bool collapsed);
void set_island_rect(CommandContext& context, double x, double y, double width, double height);
void focus_window(CommandContext& context, bool focused);
void reposition(CommandContext& context);
void quit_app(CommandContext& context);
void log_line(const std::string& message);
void set_paused(CommandContext& context, bool paused);

}  // namespace orvane
