#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/command_args.h"
#include "commands/command_context.h"
#include "core/ports/command_bridge.h"
#include "core/result.h"

namespace orvane {

// Where a command's body runs: inline on the main thread, as a short task on
// the runtime's workers, as a task on a thread of its own for bodies that may
// block (child processes, network), or on one of the runtime's serial lanes
// for bodies that must run one after another in the order called: Files for
// the copies of dropped files, Keys for the calls of the credential store.
enum class Run { Main, Task, Blocking, Files, Keys };

// One command: its exact name, where it runs, and the reading of its arguments
// followed by its body. `invoke` runs on the thread that `run` names and
// returns the reply. `first_key` is the key of its first argument, empty when
// it takes none.
struct CommandRow {
  std::string name;
  Run run = Run::Main;
  std::function<CommandResult(CommandContext&, const CommandJson& args)> invoke;
  std::string first_key{};
};

// A body's value as a reply: nothing and success are null, an error value is
// the reply's error text, anything else is converted to JSON.
template <typename R>
CommandResult to_reply(R&& value) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<V, CommandResult>) {
    return std::forward<R>(value);
  } else if constexpr (std::is_same_v<V, Status>) {
    if (!value) return std::unexpected(value.error());
    return CommandJson(nullptr);
  } else if constexpr (requires {
                         value.has_value();
                         value.error();
                         *value;
                       }) {
    if (!value) return std::unexpected(std::string(value.error()));
    return CommandJson(*std::forward<R>(value));
  } else {
    return CommandJson(std::forward<R>(value));
  }
}

namespace detail {

template <typename... Ts, std::size_t... I>
std::optional<std::string> read_in_order(const CommandJson& args, std::string_view command,
                                         const std::tuple<Arg<Ts>...>& keys,
                                         std::tuple<std::optional<Ts>...>& values,
                                         std::index_sequence<I...>) {
  (void)args;
  (void)command;
  (void)keys;
  (void)values;
  std::optional<std::string> error;
  // Left to right, stopping at the first bad argument.
  (void)((!error &&
          [&] {
            auto value = read_arg(args, std::get<I>(keys), command);
            if (value) {
              std::get<I>(values).emplace(std::move(*value));
            } else {
              error = std::move(value.error());
            }
            return true;
          }()) &&
         ...);
  return error;
}

template <typename Body, typename... Ts, std::size_t... I>
CommandResult call_body(Body& body, CommandContext& context,
                        std::tuple<std::optional<Ts>...>& values, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<std::invoke_result_t<Body&, CommandContext&, Ts...>>) {
    body(context, std::move(*std::get<I>(values))...);
    return CommandJson(nullptr);
  } else {
    return to_reply(body(context, std::move(*std::get<I>(values))...));
  }
}

}  // namespace detail

// A row of the table: the body is called with the context and the arguments in
// the order the keys are given, after all of them were read; the first bad
// argument answers the call and the body does not run.
template <typename Body, typename... Ts>
CommandRow command(std::string name, Run run, Body body, Arg<Ts>... keys) {
  auto invoke = [name, body = std::move(body), keys = std::make_tuple(keys...)](
                    CommandContext& context, const CommandJson& args) mutable -> CommandResult {
    std::tuple<std::optional<Ts>...> values;
    const auto order = std::index_sequence_for<Ts...>{};
    if (auto error = detail::read_in_order(args, name, keys, values, order)) {
      return std::unexpected(std::move(*error));
    }
    return detail::call_body(body, context, values, order);
  };
  std::string first_key;
  ((first_key.empty() ? (void)(first_key = keys.key) : (void)0), ...);
  return CommandRow{std::move(name), run, std::move(invoke), std::move(first_key)};
}

// The commands by exact name.
class CommandTable {
 public:
  // A name given twice keeps the first row and reports false.
  bool add(CommandRow row);
  const CommandRow* find(std::string_view name) const;
  std::size_t size() const { return rows_.size(); }

 private:
  std::map<std::string, CommandRow, std::less<>> rows_;
};

// The program's commands.
const CommandTable& builtin_command_table();

}  // namespace orvane
