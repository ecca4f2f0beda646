#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/provider.h"

namespace orvane {

// One earlier message of the conversation, oldest first.
struct ChatTurn {
  std::string role;  // "user" for the user's messages, "assistant" for answers
  std::string content;
  std::optional<std::string> provider;  // the answering partner's display name
  std::vector<std::string> files;       // the paths attached to a user's message
  bool operator==(const ChatTurn&) const = default;
};

// A file attached to the new message: its name and the path of its copy.
struct ChatFile {
  std::string name;
  std::string path;
  bool operator==(const ChatFile&) const = default;
};

// What the user was looking at: the one kind, a window.
struct ChatContext {
  std::string app_name;
  std::string title;
  std::optional<std::string> url;
  bool operator==(const ChatContext&) const = default;
};

// One question for "chat_send", as the page sent it.
struct ChatQuestion {
  Provider provider = Provider::Claude;
  std::string query;
  std::optional<ChatContext> context;
  std::vector<ChatFile> files;
  std::vector<ChatTurn> history;
};

// The reply of "chat_send": {"text": answer}.
struct ChatReply {
  std::string text;
  bool operator==(const ChatReply&) const = default;
};

void to_json(nlohmann::ordered_json& out, const ChatReply& reply);

}  // namespace orvane
