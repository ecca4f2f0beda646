#pragma once

#include <expected>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

// One command call from a page: the calling window's label (only the
// application's own windows reach here), the command name exactly as sent and
// its argument object as parsed. Objects keep their key order. When the
// argument text was no JSON the reader's error stands in `args_error`; the
// dispatch answers it only once it knows the command.
struct CommandCall {
  std::string window;
  std::string name;
  nlohmann::ordered_json args;
  std::string args_error{};
};

// The command's result value, or its error text.
using CommandResult = std::expected<nlohmann::ordered_json, std::string>;

// Called exactly once per call, from any thread; the shell carries the reply
// back to the calling page on its main thread.
using ReplyFn = std::function<void(CommandResult)>;

// The one entry point the page bridge hands every call to. Main thread.
using CommandHandler = std::function<void(CommandCall, ReplyFn)>;

}  // namespace orvane
