#include "core/island/drop_target.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/island/island_target.h"

namespace orvane {

std::string file_drag_json(const FileDragPayload& payload) {
  nlohmann::ordered_json value;
  value["type"] = payload.type;
  value["paths"] = payload.paths;
  // File names are bytes on some systems: invalid UTF-8 becomes U+FFFD rather
  // than an error.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void emit_file_drag(Shell& shell, std::string_view type, const std::vector<std::string>& paths) {
  (void)shell.emit(island_target(), "file-drag", file_drag_json({std::string(type), paths}));
}

DropEffect DropTarget::drag_enter(DropPaths paths) {
  const DropEffect effect = paths ? DropEffect::Copy : DropEffect::None;
  if (paths) emit_file_drag(shell_, "enter", *paths);
  paths_ = std::move(paths);
  return effect;
}

DropEffect DropTarget::drag_over() const { return paths_ ? DropEffect::Copy : DropEffect::None; }

void DropTarget::drag_leave() {
  const DropPaths stored = std::exchange(paths_, std::nullopt);
  if (stored) emit_file_drag(shell_, "leave", {});
}

DropEffect DropTarget::drop(const std::function<DropPaths()>& read_paths) {
  const DropPaths stored = std::exchange(paths_, std::nullopt);
  if (!stored) return DropEffect::None;
  // The list is read again from the data of the drop itself; the one stored
  // at the entry is not sent.
  DropPaths dropped = read_paths ? read_paths() : std::nullopt;
  emit_file_drag(shell_, "drop", dropped.value_or(std::vector<std::string>{}));
  return DropEffect::Copy;
}

}  // namespace orvane
