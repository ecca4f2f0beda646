#include "core/system/small_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <string>
#include <system_error>

namespace orvane {

std::expected<std::string, SmallFileFault> read_small_file(const std::filesystem::path& path,
                                                           std::uintmax_t max_bytes) {
  const auto unreadable = std::unexpected(SmallFileFault::Unreadable);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable;
  // In pieces, so that a large bound costs nothing for a short file; one
  // byte more than allowed tells a file that is too long.
  const std::uintmax_t wanted = max_bytes + 1;
  std::string text;
  std::array<char, 64 * 1024> piece;
  while (text.size() < wanted) {
    const auto size =
        static_cast<std::streamsize>(std::min<std::uintmax_t>(piece.size(), wanted - text.size()));
    in.read(piece.data(), size);
    text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (in.gcount() < size) break;
  }
  if (in.bad()) return unreadable;
  if (text.size() > max_bytes) return std::unexpected(SmallFileFault::TooLong);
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
