#include "core/system/small_file.h"

#include <atomic>
#include <fstream>
#include <string>
#include <system_error>

namespace orvane {

std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::uintmax_t max_bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than allowed tells a file that is too long.
  std::string text(static_cast<std::size_t>(max_bytes) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got > max_bytes) return std::nullopt;
  text.resize(got);
  return text;
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view text) {
  // A name of its own for each write, so that two writers of one target
  // never share a temporary file: the last rename wins whole.
  static std::atomic<unsigned> writes{0};
  std::error_code error;
  auto temporary = target;
  temporary += "." + std::to_string(++writes) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + temporary.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      return fail("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(error.message());
  }
  return ok();
}

}  // namespace orvane
