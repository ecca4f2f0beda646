// The build identity as an ELF note of the binary this is linked into (the
// program, a module): module_identity.h.
#include <array>
#include <cstdint>

#include "build_identity.h"
#include "platform/linux/module_identity.h"

namespace orvane {
namespace {

// The tests' builds of a module that belongs to another build.
#ifdef ORVANE_ANOTHER_BUILD
constexpr char IDENTITY[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
#else
constexpr char IDENTITY[] = ORVANE_BUILD_IDENTITY;
#endif
constexpr std::size_t IDENTITY_SIZE = sizeof(IDENTITY) - 1;
static_assert(IDENTITY_SIZE == 64);

// An ELF note: the sizes of name and description, the type, then both, each
// padded to 4 bytes.
struct IdentityNote {
  std::uint32_t name_size;
  std::uint32_t description_size;
  std::uint32_t type;
  std::array<char, 8> name;
  std::array<char, IDENTITY_SIZE> description;
};

template <std::size_t Size>
constexpr std::array<char, Size> bytes_of(std::string_view text) {
  std::array<char, Size> bytes{};
  for (std::size_t i = 0; i < text.size() && i < Size; ++i) bytes[i] = text[i];
  return bytes;
}

// In a note section of its own: the linker puts it in the binary's note
// segment, where the program finds it by the program headers alone.
[[gnu::used, gnu::section(".note.orvane.identity"), gnu::aligned(4)]] const IdentityNote NOTE = {
    static_cast<std::uint32_t>(IDENTITY_NOTE_NAME.size()),
    static_cast<std::uint32_t>(IDENTITY_SIZE),
    IDENTITY_NOTE_TYPE,
    bytes_of<8>(IDENTITY_NOTE_NAME),
    bytes_of<IDENTITY_SIZE>({IDENTITY, IDENTITY_SIZE}),
};

}  // namespace

std::string_view build_identity() { return {IDENTITY, IDENTITY_SIZE}; }

}  // namespace orvane
