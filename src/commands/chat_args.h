#pragma once

#include <optional>
#include <vector>

#include "agents/chat/chat_records.h"
#include "commands/command_args.h"

namespace orvane {

// The readers of "chat_send"'s records. Each record takes the keys it knows,
// ignores every other key and refuses a key given twice; the context's only
// "kind" is "window", and null stands for no context.
template <>
struct ArgReader<std::optional<ChatContext>> {
  static std::expected<std::optional<ChatContext>, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<std::vector<ChatFile>> {
  static std::expected<std::vector<ChatFile>, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<std::vector<ChatTurn>> {
  static std::expected<std::vector<ChatTurn>, std::string> read(const CommandJson& value);
};

}  // namespace orvane
