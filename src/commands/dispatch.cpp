#include "commands/dispatch.h"

#include <exception>
#include <memory>

namespace orvane {
namespace {

// A body that throws (out of memory, a library error) still gets exactly one
// reply, and nothing crosses into the shell or the runtime.
CommandResult run_row(const CommandRow& row, CommandContext& context, const CommandJson& args) {
  try {
    return row.invoke(context, args);
  } catch (const std::exception& error) {
    return std::unexpected(std::string(error.what()));
  } catch (...) {
    return std::unexpected(std::string("command `" + row.name + "` failed"));
  }
}

// An argument text that was no JSON is the first bad argument of a command
// that takes any; a command that takes none runs as with an empty object.
CommandResult answer(const CommandRow& row, CommandContext& context, const CommandCall& call) {
  if (call.args_error.empty()) return run_row(row, context, call.args);
  if (!row.first_key.empty()) {
    return std::unexpected(invalid_args_text(row.first_key, row.name, call.args_error));
  }
  return run_row(row, context, CommandJson::object());
}

}  // namespace

std::string no_thread_text(std::string_view name) {
  return "command `" + std::string(name) + "` could not start: no thread available";
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

bool dispatch_command(const CommandTable& table, CommandContext& context, CommandCall call,
                      ReplyFn reply) {
  if (!reply) reply = [](CommandResult) {};
  const CommandRow* row = table.find(call.name);
  if (!row) {
    reply(std::unexpected(command_not_found_text(call.name)));
    return false;
  }
  if (row->run == Run::Main) {
    reply(answer(*row, context, call));
    return true;
  }
  // The task owns the call; the reply stays with the caller too, for a task
  // whose thread cannot be started. Nothing waits for it.
  auto shared_reply = std::make_shared<ReplyFn>(std::move(reply));
  auto task = [row, &context, call = std::move(call), shared_reply]() {
    (*shared_reply)(answer(*row, context, call));
  };
  switch (row->run) {
    case Run::Blocking:
      if (!context.runtime.spawn_blocking(std::move(task))) {
        (*shared_reply)(std::unexpected(no_thread_text(row->name)));
      }
      break;
    case Run::Files:
      context.runtime.spawn_serial(Lane::Files, std::move(task));
      break;
    case Run::Keys:
      context.runtime.spawn_serial(Lane::Keys, std::move(task));
      break;
    default:
      context.runtime.spawn(std::move(task));
      break;
  }
  return true;
}

CommandHandler make_command_handler(CommandContext& context, const CommandTable& table) {
  return [&context, &table](CommandCall call, ReplyFn reply) {
    (void)dispatch_command(table, context, std::move(call), std::move(reply));
  };
}

}  // namespace orvane
