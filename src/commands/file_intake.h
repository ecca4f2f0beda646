#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

// The reply of "ingest_file".
struct IngestedFile {
  std::string name;  // the final component as dropped, also when the copy is numbered
  std::string path;  // the copy in the inbox
  std::uintmax_t size = 0;
  bool operator==(const IngestedFile&) const = default;
};

void to_json(nlohmann::ordered_json& out, const IngestedFile& file);

// Inbox entries older than this are removed at the next intake.
inline constexpr std::chrono::seconds INBOX_MAX_AGE{604'800};

// local data folder / "inbox"
std::filesystem::path inbox_dir();

// Copies the dropped file into the inbox under the first name that exists
// nowhere in it ("report.pdf", "report (2).pdf", ... past "(999)" too), never
// over an entry, stamps the copy with the current time and sweeps the inbox.
// Fails with "cannot read {path}: {err}", "Folders can't be dropped yet.", the
// bare text of a folder that cannot be created, or "cannot copy: {err}". Any
// thread; calls at the same time never take one name.
std::expected<IngestedFile, std::string> ingest_file(const std::string& path);

// Deletes every entry of the inbox whose modification time lies more than
// INBOX_MAX_AGE before `now`; folders, unreadable entries, entries from the
// future and entries that cannot be deleted stay. Never fails.
void prune_inbox(const std::filesystem::path& inbox, std::filesystem::file_time_type now);

}  // namespace orvane
