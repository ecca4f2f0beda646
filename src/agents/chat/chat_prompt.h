#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/chat/chat_records.h"
#include "agents/provider.h"

namespace orvane {

// An attached file as the prompt names it. `content` holds the file's bytes
// when they were read for inlining (ChatGPT only: the other agents read the
// files themselves).
struct PromptFile {
  std::string name;
  std::string path;
  std::optional<std::string> content;
};

// Bounds of what the prompt carries.
inline constexpr std::size_t HISTORY_TURNS = 6;              // the latest turns
inline constexpr std::size_t TURN_CHARACTERS = 2000;         // Unicode scalar values per turn
inline constexpr std::size_t INLINE_FILE_BYTES = 100'000;    // per inlined file
inline constexpr std::size_t INLINE_BUDGET_BYTES = 400'000;  // for all inlined files

// The attached files for the provider's prompt. For "chatgpt" the content of
// every file that is no image, is a regular file of at most INLINE_FILE_BYTES
// and can be read is read here; nothing is read for the other providers.
// Reads the file system; never fails.
std::vector<PromptFile> prompt_files(Provider provider, std::span<const ChatFile> files);

// The text handed to the agent, built from its blocks in order: the system
// prompt (fresh runs of "chatgpt", "cursor" and "copilot"), the context and
// the latest history (fresh runs), the attached files (always), then the
// query exactly as given. A resumed run without files is the bare query.
// Pure: the file contents come in `files`.
std::string build_chat_prompt(bool fresh, Provider provider,
                              const std::optional<ChatContext>& context,
                              std::span<const ChatTurn> history, std::span<const PromptFile> files,
                              std::string_view query);

}  // namespace orvane
