/*
 * Builds the text handed to an agent for one chat message. prompt_files reads attachment contents
 * ahead, for Provider::ChatGpt only, and build_chat_prompt then assembles system prompt, context,
 * history, files and query without touching the file system, so contents read once can be reused
 * across the retry in chat_send.
 */
#include "agents/chat/chat_prompt.h"

#include "agents/image_files.h"
#include "agents/system_prompt.h"
#include "core/system/small_file.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Bytes are valid UTF-8 when repairing them changes nothing.
bool is_valid_utf8(std::string_view bytes) { return to_valid_utf8(bytes) == bytes; }

void append_context(std::string& prompt, const ChatContext& context) {
  prompt += "Context \u2014 App: " + context.app_name + ", Window: " + context.title;
  if (context.url) prompt += ", URL: " + *context.url;
  prompt += "\n\n";
}

std::string_view speaker(const ChatTurn& turn) {
  if (turn.role == "user") return "User";
  if (turn.provider) return *turn.provider;
  return "Assistant";
}

std::string joined(std::span<const std::string> items, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

void append_history(std::string& prompt, std::span<const ChatTurn> history) {
  prompt += "Earlier in this conversation (for context):\n";
  // With 10 turns, first is 4 and turns 4 to 9 are sent; with 6 or fewer, all are.
  const std::size_t first = history.size() > HISTORY_TURNS ? history.size() - HISTORY_TURNS : 0;
  for (const ChatTurn& turn : history.subspan(first)) {
    prompt += speaker(turn);
    prompt += ": ";
    // Each turn is cut after 2000 Unicode scalar values.
    prompt += first_scalars(turn.content, TURN_CHARACTERS);
    prompt += "\n";
    if (!turn.files.empty()) prompt += "(attached files: " + joined(turn.files, ", ") + ")\n";
  }
  prompt += "\nNew message:\n";
}

// ChatGPT's files inline: images by name (the runner hands them over), small
// UTF-8 texts whole while the budget lasts, everything else only named.
void append_file_contents(std::string& prompt, std::span<const PromptFile> files) {
  prompt += "Their contents are below; answer based on them.\n";
  // With 100,000-byte files, four fit the 400,000-byte budget exactly and the fifth is only named;
  // a file too large for what is left is skipped, but a smaller later one can still be inlined.
  std::size_t budget = INLINE_BUDGET_BYTES;
  for (const PromptFile& file : files) {
    // Images are tested first and are never inlined, whatever their content.
    if (is_image(path_from_utf8(file.path))) {
      prompt += file.name + ": an image, attached.\n";
    } else if (file.content && is_valid_utf8(*file.content) && file.content->size() <= budget) {
      prompt += "<file path=\"" + file.path + "\">\n" + *file.content + "\n</file>\n";
      budget -= file.content->size();
    } else {
      prompt += file.name + ": its content could not be included.\n";
    }
  }
  prompt += "\n";
}

void append_files(std::string& prompt, Provider provider, std::span<const PromptFile> files) {
  prompt += "The user attached " + std::to_string(files.size()) + " file(s) to this message:\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Files are numbered from 1 in their attachment order.
    prompt += std::to_string(i + 1) + ". " + files[i].path + "\n";
  }
  if (provider == Provider::ChatGpt) {
    append_file_contents(prompt, files);
  } else {
    // These agents read the files themselves from the folders they were given.
    prompt +=
        "Read every one of these files with your file viewing tool before answering, and base "
        "your answer on their contents.\n\n";
  }
}

}  // namespace

// Entries for other providers, and images, keep no content.
std::vector<PromptFile> prompt_files(Provider provider, std::span<const ChatFile> files) {
  std::vector<PromptFile> out;
  out.reserve(files.size());
  for (const ChatFile& file : files) {
    PromptFile entry{file.name, file.path, std::nullopt};
    const fs::path path = path_from_utf8(file.path);
    if (provider == Provider::ChatGpt && !is_image(path)) {
      // A longer file, or one that cannot be read, is only named.
      auto content = read_small_file(path, INLINE_FILE_BYTES);
      if (content) entry.content = std::move(*content);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::string build_chat_prompt(bool fresh, Provider provider,
                              const std::optional<ChatContext>& context,
                              std::span<const ChatTurn> history, std::span<const PromptFile> files,
                              std::string_view query) {
  std::string prompt;
  // A resumed run gets no system prompt, context or history, since the agent already holds the
  // conversation; only files and the query are added.
  if (fresh && takes_system_prompt_in_text(provider)) prompt += system_prompt(provider) + "\n\n";
  if (fresh && context) append_context(prompt, *context);
  if (fresh && !history.empty()) append_history(prompt, history);
  if (!files.empty()) append_files(prompt, provider, files);
  prompt += query;
  return prompt;
}

}  // namespace orvane
