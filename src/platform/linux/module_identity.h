#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

// The program and each of its modules carry one build identity, a hash of the
// sources they were built from and of how they were compiled, in an ELF note
// (module_identity_note.cpp, linked into each of them). The program reads a
// module's note from the file before it maps it and refuses one that carries
// another identity, or none: its structures would not be the program's.
inline constexpr std::string_view IDENTITY_NOTE_NAME{"Orvane\0", 7};
inline constexpr std::uint32_t IDENTITY_NOTE_TYPE = 1;

// This build's identity, as its note carries it: 64 hexadecimal digits.
std::string_view build_identity();

}  // namespace orvane
