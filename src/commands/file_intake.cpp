#include "commands/file_intake.h"

#include <limits>

#include "commands/inbox_names.h"
#include "core/system/folders.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"

namespace orvane {
namespace fs = std::filesystem;
namespace {

// The system's text may come in another encoding; a reply is always UTF-8.
std::string system_text(const std::error_code& error) { return to_valid_utf8(error.message()); }

// Anything whose entry can be read counts, a dangling link included.
bool name_taken(const fs::path& target) {
  std::error_code error;
  (void)fs::symlink_status(target, error);
  return !error;
}

// The n-th name a dropped file may take: the plain name first, then
// "{stem} (2){extension}" and on without end.
fs::path candidate(const fs::path& inbox, const std::string& name, int n) {
  if (n == 1) return inbox / path_from_utf8(name);
  const fs::path as_path = path_from_utf8(name);
  const std::string stem = to_valid_utf8(path_to_utf8(as_path.stem()));
  const std::string extension = to_valid_utf8(path_to_utf8(as_path.extension()));
  return inbox / path_from_utf8(numbered_entry_name(stem, n, extension));
}

struct Copied {
  fs::path target;
  std::error_code error;
};

// Copies under the first name that exists nowhere in the inbox. Nothing is
// overwritten: copy_file without an overwrite option creates the target
// exclusively, so a name taken meanwhile (by another program too) is passed
// over, and a link in the inbox is never written through.
Copied copy_under_free_name(const fs::path& source, const fs::path& inbox,
                            const std::string& name) {
  Copied copied;
  for (int n = 1; n < std::numeric_limits<int>::max(); ++n) {
    copied.target = candidate(inbox, name, n);
    if (name_taken(copied.target)) continue;
    copied.error.clear();
    if (fs::copy_file(source, copied.target, fs::copy_options::none, copied.error) &&
        !copied.error) {
      return copied;
    }
    if (copied.error != std::errc::file_exists) {
      // What a copy cut short (a full disk) wrote would take the space the
      // next intake needs.
      std::error_code ignored;
      fs::remove(copied.target, ignored);
      return copied;
    }
  }
  copied.error = std::make_error_code(std::errc::file_exists);
  return copied;
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const IngestedFile& file) {
  out = nlohmann::ordered_json::object();
  out["name"] = file.name;
  out["path"] = file.path;
  out["size"] = file.size;
}

fs::path inbox_dir() { return local_data_dir() / "inbox"; }

std::expected<IngestedFile, std::string> ingest_file(const std::string& path) {
  const fs::path source = path_from_utf8(path);
  // The system would read the path only up to its NUL: another file.
  if (path.find('\0') != std::string::npos) {
    return std::unexpected("cannot read " + path + ": the path holds a NUL character");
  }
  if (refused_source_path(path)) {
    return std::unexpected("cannot read " + path + ": device paths are not accepted");
  }
  std::error_code error;
  const fs::file_status status = fs::status(source, error);
  if (error) return std::unexpected("cannot read " + path + ": " + system_text(error));
  if (fs::is_directory(status))
    return std::unexpected(std::string("Folders can't be dropped yet."));
  std::uintmax_t size = 0;
  if (fs::is_regular_file(status)) {
    size = fs::file_size(source, error);
    if (error) return std::unexpected("cannot read " + path + ": " + system_text(error));
  }

  const fs::path local = local_data_dir();
  fs::create_directories(local, error);
  if (error) return std::unexpected(system_text(error));
  const fs::path inbox = inbox_dir();
  fs::create_directories(inbox, error);
  if (error) return std::unexpected(system_text(error));

  const std::string name = final_component(source).value_or("file");
  const std::string entry = inbox_file_name(name);
  // The copy lands in the inbox itself, whatever the name held.
  if (candidate(inbox, entry, 1).parent_path() != inbox) {
    return std::unexpected("cannot copy: " + name + " is not a plain file name");
  }
  const Copied copied = copy_under_free_name(source, inbox, entry);
  if (copied.error) return std::unexpected("cannot copy: " + system_text(copied.error));
  const fs::path& target = copied.target;

  // The copy's age counts from its intake, not from the dropped file's time.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(target, now, error);
  prune_inbox(inbox, now);
  return IngestedFile{name, to_valid_utf8(path_to_utf8(target)), size};
}

void prune_inbox(const fs::path& inbox, fs::file_time_type now) {
  std::error_code error;
  fs::directory_iterator entries(inbox, error);
  if (error) return;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return;
    const fs::directory_entry& entry = *entries;
    std::error_code entry_error;
    const auto modified = entry_modified_time(entry.path());
    if (!modified || *modified > now || now - *modified <= INBOX_MAX_AGE) continue;
    // Deleted as a file: a folder is never removed.
    if (fs::is_directory(entry.symlink_status(entry_error)) || entry_error) continue;
    fs::remove(entry.path(), entry_error);
  }
}

}  // namespace orvane
