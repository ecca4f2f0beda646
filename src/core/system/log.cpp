/*
 * Appends time-stamped lines to orvane.log in the local data folder. The folder is created on
 * every write, and the file is deleted once it exceeds LOG_SIZE_LIMIT. Every failure is dropped
 * without a report.
 */
#include "core/system/log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/system/folders.h"

namespace orvane {
namespace {

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  return parts;
}

// One unbuffered write of the whole line, so that lines from several threads
// land whole at the end of the file.
void append_whole(const std::filesystem::path& file, const std::string& line) {
#ifdef _WIN32
  std::FILE* out = _wfopen(file.c_str(), L"ab");
#else
  std::FILE* out = std::fopen(file.c_str(), "ab");
#endif
  if (out == nullptr) return;
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fclose(out);
}

}  // namespace

std::string format_log_line(const std::tm& t, std::string_view message) {
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, so 1900 and 1 are added back.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string line(stamp);
  line.append(message);
  line.push_back('\n');
  return line;
}

void write_log_str(std::string_view message) {
  const std::string line = format_log_line(local_now(), message);
  const auto folder = local_data_dir();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return;
  const auto file = folder / "orvane.log";
  const auto size = std::filesystem::file_size(file, error);
  // A size error, such as a missing file, skips the removal. The check comes before the append, so
  // the file can end one line past the limit. A failed removal is ignored and the append still
  // goes ahead.
  if (!error && size > LOG_SIZE_LIMIT) std::filesystem::remove(file, error);
  append_whole(file, line);
}

void write_log(std::string message) { write_log_str(message); }

}  // namespace orvane
