#include "platform/linux/module_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/module_identity.h"
#include "platform/linux/unique_fd.h"

// The running program's own ELF header, where the linker placed it: a module
// must be of the program's class, byte order and machine.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace orvane {
namespace {

using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);
using Section = ElfW(Shdr);
using Symbol = ElfW(Sym);
using NoteHeader = ElfW(Nhdr);

// Larger tables than these belong to no module of ours.
constexpr std::uint64_t NOTES_LIMIT = 64 * 1024;
constexpr std::uint64_t SYMBOLS_LIMIT = 64 * 1024 * 1024;
// How much of an identity the texts show.
constexpr std::size_t IDENTITY_SHOWN = 12;

std::string errno_text(int code) { return std::system_category().message(code); }

// The bytes of the open file by range, each range checked against its size.
class FileBytes {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  std::uint64_t size() const { return size_; }

  bool holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  // The bytes of `what` (named in the text of a file cut short).
  std::expected<std::string, std::string> read(std::uint64_t offset, std::uint64_t count,
                                               std::string_view what) const {
    if (!holds(offset, count)) return std::unexpected(cut_short(offset, count, what));
    std::string bytes(count, '\0');
    std::uint64_t done = 0;
    while (done < count) {
      const ssize_t got =
          ::pread(fd_, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::unexpected("cannot be read: " + errno_text(errno));
      if (got == 0) return std::unexpected(cut_short(offset, count, what));
      done += static_cast<std::uint64_t>(got);
    }
    return bytes;
  }

  template <typename Record>
  std::expected<std::vector<Record>, std::string> records(std::uint64_t offset, std::uint64_t count,
                                                          std::string_view what) const {
    if (count > SYMBOLS_LIMIT / sizeof(Record)) {
      return std::unexpected("has " + std::string(what) + " too large for a module");
    }
    auto bytes = read(offset, count * sizeof(Record), what);
    if (!bytes) return std::unexpected(bytes.error());
    std::vector<Record> values(count);
    std::memcpy(values.data(), bytes->data(), bytes->size());
    return values;
  }

  std::string cut_short(std::uint64_t offset, std::uint64_t count, std::string_view what) const {
    const std::uint64_t end = offset > UINT64_MAX - count ? UINT64_MAX : offset + count;
    return "is cut short: it ends at byte " + std::to_string(size_) + ", inside " +
           std::string(what) + " (up to byte " + std::to_string(end) + ")";
  }

 private:
  int fd_;
  std::uint64_t size_;
};

std::string shown(std::string_view identity) {
  return std::string(identity.substr(0, IDENTITY_SHOWN));
}

// The ELF header, of which `read` bytes are in the file: an ELF file of the
// program's own kind, a shared object, with program headers the loader can
// read.
Status check_header(const FileBytes& file, std::size_t read, const Header& header) {
  if (read < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return fail("is not an ELF file");
  }
  const Header& own = __ehdr_start;
  if (read <= EI_DATA || header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own.e_ident[EI_DATA]) {
    return fail("is not built for this machine");
  }
  if (read < sizeof(Header)) return fail(file.cut_short(0, sizeof(Header), "the header"));
  if (header.e_machine != own.e_machine) return fail("is not built for this machine");
  if (header.e_type != ET_DYN) return fail("is not a shared object");
  if (header.e_phentsize != sizeof(Segment) || header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
    return fail("has no program headers");
  }
  return ok();
}

// Every segment the loader reads or maps lies within the file.
Status check_extents(const FileBytes& file, const std::vector<Segment>& segments) {
  for (const Segment& segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC && segment.p_type != PT_NOTE &&
        segment.p_type != PT_INTERP) {
      continue;
    }
    if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz) {
      return fail("has a segment larger in the file than in memory");
    }
    if (!file.holds(segment.p_offset, segment.p_filesz)) {
      return fail(file.cut_short(segment.p_offset, segment.p_filesz, "a segment"));
    }
  }
  return ok();
}

std::uint64_t aligned(std::uint64_t at, std::uint64_t alignment) {
  return (at + alignment - 1) / alignment * alignment;
}

// The description of the identity note among the notes of one segment.
std::optional<std::string> identity_among(std::string_view notes, std::uint64_t alignment) {
  std::uint64_t at = 0;
  while (notes.size() - at >= sizeof(NoteHeader)) {
    NoteHeader note;
    std::memcpy(&note, notes.data() + at, sizeof note);
    const std::uint64_t name_at = at + sizeof note;
    const std::uint64_t description_at = aligned(name_at + note.n_namesz, alignment);
    if (description_at > notes.size() || note.n_descsz > notes.size() - description_at) break;
    if (note.n_type == IDENTITY_NOTE_TYPE &&
        notes.substr(name_at, note.n_namesz) == IDENTITY_NOTE_NAME) {
      return std::string(notes.substr(description_at, note.n_descsz));
    }
    at = aligned(description_at + note.n_descsz, alignment);
    if (at > notes.size()) break;
  }
  return std::nullopt;
}

// The module's build identity from its note segments.
std::expected<std::optional<std::string>, std::string> identity_of(
    const FileBytes& file, const std::vector<Segment>& segments) {
  for (const Segment& segment : segments) {
    if (segment.p_type != PT_NOTE || segment.p_filesz > NOTES_LIMIT) continue;
    auto notes = file.read(segment.p_offset, segment.p_filesz, "a note");
    if (!notes) return std::unexpected(notes.error());
    // Notes of 8-byte alignment are padded to 8 bytes, all others to 4.
    if (auto found = identity_among(*notes, segment.p_align == 8 ? 8 : 4)) return found;
  }
  return std::nullopt;
}

Status check_identity(const FileBytes& file, const std::vector<Segment>& segments,
                      std::string_view identity) {
  auto found = identity_of(file, segments);
  if (!found) return fail(found.error());
  if (!*found) return fail("carries no build identity: it is not a module of Orvane");
  if (**found != identity) {
    return fail("belongs to another build (identity " + shown(**found) + ", this program's " +
                shown(identity) + ")");
  }
  return ok();
}

// The entry among the module's exported symbols, read from its section
// headers, its dynamic symbol table and that table's names.
Status check_entry(const FileBytes& file, const Header& header, std::string_view entry) {
  const std::string missing = "has no entry " + std::string(entry);
  if (header.e_shentsize != sizeof(Section) || header.e_shnum == 0) return fail(missing);
  auto sections = file.records<Section>(header.e_shoff, header.e_shnum, "the section headers");
  if (!sections) return fail(sections.error());
  for (const Section& table : *sections) {
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections->size()) continue;
    const Section& names = (*sections)[table.sh_link];
    if (names.sh_type != SHT_STRTAB || names.sh_size > SYMBOLS_LIMIT) return fail(missing);
    auto symbols =
        file.records<Symbol>(table.sh_offset, table.sh_size / sizeof(Symbol), "the symbols");
    if (!symbols) return fail(symbols.error());
    const auto text = file.read(names.sh_offset, names.sh_size, "the symbols' names");
    if (!text) return fail(text.error());
    const std::string_view all(*text);
    for (const Symbol& symbol : *symbols) {
      // The type's bits are the same in both classes.
      if (symbol.st_name >= all.size() || symbol.st_shndx == SHN_UNDEF ||
          ELF32_ST_TYPE(symbol.st_info) != STT_FUNC) {
        continue;
      }
      const std::string_view name = all.substr(symbol.st_name);
      if (name.substr(0, name.find('\0')) == entry) return ok();
    }
  }
  return fail(missing);
}

}  // namespace

Status check_module_file(const std::filesystem::path& file, std::string_view identity,
                         std::string_view entry) {
  // Not blocking: a pipe in the module's place would wait for a writer.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return fail("cannot be opened: " + errno_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail("cannot be read: " + errno_text(errno));
  if (!S_ISREG(info.st_mode)) return fail("is not a file");
  const FileBytes bytes(fd.get(), static_cast<std::uint64_t>(info.st_size));
  if (bytes.size() == 0) return fail("is empty");

  // The ELF header, as much of it as there is.
  auto start = bytes.read(0, std::min<std::uint64_t>(bytes.size(), sizeof(Header)), "the header");
  if (!start) return fail(start.error());
  Header header{};
  std::memcpy(&header, start->data(), start->size());
  if (auto checked = check_header(bytes, start->size(), header); !checked) return checked;

  // The program headers and the segments they describe.
  auto segments = bytes.records<Segment>(header.e_phoff, header.e_phnum, "the program headers");
  if (!segments) return fail(segments.error());
  if (auto checked = check_extents(bytes, *segments); !checked) return checked;

  if (auto checked = check_identity(bytes, *segments, identity); !checked) return checked;
  return check_entry(bytes, header, entry);
}

}  // namespace orvane
