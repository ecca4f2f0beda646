/*
 * Converts the JSON arguments of the chat command into its context, file and turn records. A
 * shared helper picks each record's known keys out of an object and rejects a key that repeats.
 * Required text fields must be present strings, and optional ones may be absent or null. Lists are
 * converted item by item and stop at the first item that fails.
 */
#include "commands/chat_args.h"

#include <array>

namespace orvane {
namespace {

// A record's members by the keys it knows, in the order of `keys`; a member
// is null when it is missing.
template <std::size_t N>
using Members = std::array<const CommandJson*, N>;

// Walks every member once and matches it against each known key, skipping unknown keys without
// error. Example: keys {"name","path"} over {"path":"a","x":1,"name":"b"} give {&"b", &"a"}.
template <std::size_t N>
std::expected<Members<N>, std::string> record_members(const CommandJson& value,
                                                      const std::array<std::string_view, N>& keys,
                                                      std::string_view record) {
  if (!value.is_object()) return std::unexpected(invalid_type_text(value, record));
  Members<N> members{};
  for (const auto& [key, item] : value.items()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (keys[i] != key) continue;
      // A key seen before fails the whole record rather than overwriting the first value.
      if (members[i]) return std::unexpected("duplicate field `" + key + "`");
      members[i] = &item;
    }
  }
  return members;
}

// A missing member is reported by its key; a present member must be a JSON string, so null fails
// here as a wrong type.
std::expected<std::string, std::string> required_text(const CommandJson* member,
                                                      std::string_view key) {
  if (!member) return std::unexpected(missing_key_text(key));
  return ArgReader<std::string>::read(*member);
}

// Missing or null: none.
std::expected<std::optional<std::string>, std::string> optional_text(const CommandJson* member) {
  if (!member || member->is_null()) return std::nullopt;
  return ArgReader<std::string>::read(*member);
}

// Reserves room for every item, then converts the items in order. The first item that fails aborts
// with that item's error and drops the partial list. An empty array gives an empty list.
template <typename T, typename ReadOne>
std::expected<std::vector<T>, std::string> read_list(const CommandJson& value, ReadOne read_one) {
  if (!value.is_array()) return std::unexpected(invalid_type_text(value, "a sequence"));
  std::vector<T> list;
  list.reserve(value.size());
  for (const CommandJson& item : value) {
    auto read = read_one(item);
    if (!read) return std::unexpected(std::move(read.error()));
    list.push_back(std::move(*read));
  }
  return list;
}

std::expected<ChatFile, std::string> read_file(const CommandJson& value) {
  const auto members = record_members<2>(value, {"name", "path"}, "struct ChatFile");
  if (!members) return std::unexpected(members.error());
  auto name = required_text((*members)[0], "name");
  if (!name) return std::unexpected(name.error());
  auto path = required_text((*members)[1], "path");
  if (!path) return std::unexpected(path.error());
  return ChatFile{std::move(*name), std::move(*path)};
}

std::expected<ChatTurn, std::string> read_turn(const CommandJson& value) {
  const auto members =
      record_members<4>(value, {"role", "content", "provider", "files"}, "struct ChatTurn");
  if (!members) return std::unexpected(members.error());
  const auto& [role_member, content_member, provider_member, files_member] = *members;
  ChatTurn turn;
  auto role = required_text(role_member, "role");
  if (!role) return std::unexpected(role.error());
  turn.role = std::move(*role);
  auto content = required_text(content_member, "content");
  if (!content) return std::unexpected(content.error());
  turn.content = std::move(*content);
  auto provider = optional_text(provider_member);
  if (!provider) return std::unexpected(provider.error());
  turn.provider = std::move(*provider);
  // files may be left out, and the turn then keeps its default files value, but an explicit null
  // fails as not a sequence.
  if (files_member) {
    auto files = read_list<std::string>(*files_member, ArgReader<std::string>::read);
    if (!files) return std::unexpected(files.error());
    turn.files = std::move(*files);
  }
  return turn;
}

}  // namespace

std::expected<std::optional<ChatContext>, std::string> ArgReader<std::optional<ChatContext>>::read(
    const CommandJson& value) {
  // JSON null means no context; any other value that is not an object fails in record_members.
  if (value.is_null()) return std::nullopt;
  const auto members = record_members<4>(value, {"kind", "app_name", "title", "url"},
                                         "internally tagged enum ChatContext");
  if (!members) return std::unexpected(members.error());
  const auto& [kind_member, app_member, title_member, url_member] = *members;
  auto kind = required_text(kind_member, "kind");
  if (!kind) return std::unexpected(kind.error());
  // The kind is checked before the other fields, so an unknown kind is reported even when app_name
  // or title is missing.
  if (*kind != "window") {
    return std::unexpected("unknown variant `" + *kind + "`, expected `window`");
  }
  ChatContext context;
  auto app_name = required_text(app_member, "app_name");
  if (!app_name) return std::unexpected(app_name.error());
  context.app_name = std::move(*app_name);
  auto title = required_text(title_member, "title");
  if (!title) return std::unexpected(title.error());
  context.title = std::move(*title);
  auto url = optional_text(url_member);
  if (!url) return std::unexpected(url.error());
  context.url = std::move(*url);
  return context;
}

std::expected<std::vector<ChatFile>, std::string> ArgReader<std::vector<ChatFile>>::read(
    const CommandJson& value) {
  return read_list<ChatFile>(value, read_file);
}

std::expected<std::vector<ChatTurn>, std::string> ArgReader<std::vector<ChatTurn>>::read(
    const CommandJson& value) {
  return read_list<ChatTurn>(value, read_turn);
}

}  // namespace orvane
