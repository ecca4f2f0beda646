// The program's modules and the files it must refuse in their place, checked
// from their bytes: this build's shell and HTTP modules, copies of them cut,
// emptied or patched, and the fixtures of tests/modules; the loader's search
// of its folders, and the folders themselves.
#include "platform/linux/module_loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/curl/http_module.h"
#include "platform/linux/module_file.h"
#include "platform/linux/module_folders.h"
#include "platform/linux/module_identity.h"
#include "support/temp_env.h"

namespace orvane::testing {
namespace {

// The entry of the shell's module (shell/desktop_shell.h, which the tests of
// the platform do not build against).
constexpr const char* SHELL_ENTRY = "orvane_run_desktop_shell";
// Folder of the modules this build made; the fixtures folder holds modules made to be refused.
const std::filesystem::path BUILT = MODULE_DIR;
const std::filesystem::path FIXTURES = MODULE_FIXTURES_DIR;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of the statement, before the file is
// checked.
void write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// name becomes the suffix of each instantiated test's name; file is looked up in BUILT; entry is
// the symbol the check must find.
struct Module {
  const char* name;
  const char* file;
  const char* entry;
};

struct RefusedCase {
  const char* name;
  // Makes the file to check from this build's copy of the module.
  std::function<std::string(const std::string& built)> bytes;
  // A piece of the expected error text, looked for anywhere in the error.
  const char* text;
};

// Where the last segment the loader maps ends in the file.
std::size_t segments_end(const std::string& built) {
  // Expects a 64-bit ELF file in the host's byte order. For example, loadable segments at offset 0
  // with 0x1000 bytes and at 0x2000 with 0x500 bytes give 0x2500, so cutting at 0x24ff leaves the
  // last segment one byte short.
  Elf64_Ehdr header;
  std::memcpy(&header, built.data(), sizeof header);
  std::size_t end = 0;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, built.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD)
      end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// The bytes are taken by value, so the caller's copy of the module stays whole.
std::string patched(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Most texts are only prefixes, because byte counts that depend on the built file cannot be fixed
// here. A 64-bit ELF header is 64 bytes, so a cut at 40 falls inside it. A cut at 100 falls past
// it, but inside the first 56-byte program header when those headers follow the ELF header.
const RefusedCase REFUSED[] = {
    {"empty", [](const std::string&) { return std::string(); }, "is empty"},
    {"cut to half", [](const std::string& built) { return built.substr(0, built.size() / 2); },
     "is cut short: it ends at byte "},
    {"cut inside its last segment",
     [](const std::string& built) { return built.substr(0, segments_end(built) - 1); },
     ", inside a segment (up to byte "},
    {"cut inside its program headers",
     [](const std::string& built) { return built.substr(0, 100); },
     "is cut short: it ends at byte 100, inside the program headers (up to byte "},
    {"cut inside its header", [](const std::string& built) { return built.substr(0, 40); },
     "is cut short: it ends at byte 40, inside the header (up to byte 64)"},
    {"text", [](const std::string&) { return std::string("#!/bin/sh\necho module\n"); },
     "is not an ELF file"},
    {"32-bit", [](const std::string& built) { return patched(built, EI_CLASS, ELFCLASS32); },
     "is not built for this machine"},
    {"big-endian", [](const std::string& built) { return patched(built, EI_DATA, ELFDATA2MSB); },
     "is not built for this machine"},
    {"another machine",
     [](const std::string& built) {
       // Only the low byte of the two-byte e_machine field is overwritten.
       return patched(built, offsetof(Elf64_Ehdr, e_machine), static_cast<char>(EM_AARCH64));
     },
     "is not built for this machine"},
    {"an executable",
     [](const std::string& built) {
       // Only the low byte of the two-byte e_type field is overwritten.
       return patched(built, offsetof(Elf64_Ehdr, e_type), static_cast<char>(ET_EXEC));
     },
     "is not a shared object"},
};

// Each test gets a temporary folder of its own for the files it writes.
class ModuleFile : public ::testing::TestWithParam<Module> {
 protected:
  TempDir dir;
};

TEST_P(ModuleFile, ThisBuildsModulePasses) {
  const Module module = GetParam();
  const auto checked = check_module_file(BUILT / module.file, build_identity(), module.entry);
  EXPECT_TRUE(checked) << checked.error();
}

TEST_P(ModuleFile, EachDamagedCopyIsRefusedWithItsText) {
  const Module module = GetParam();
  const std::string built = bytes_of(BUILT / module.file);
  // The module must be larger than every fixed cut below, so each cut really shortens it.
  ASSERT_GT(built.size(), 4096u);
  for (const RefusedCase& refused : REFUSED) {
    // Each case gets its own subfolder, so the damaged copy keeps the module's file name.
    const std::filesystem::path file = dir.path() / refused.name / module.file;
    std::filesystem::create_directories(file.parent_path());
    write(file, refused.bytes(built));
    const auto checked = check_module_file(file, build_identity(), module.entry);
    ASSERT_FALSE(checked) << refused.name;
    EXPECT_NE(checked.error().find(refused.text), std::string::npos)
        << refused.name << ": " << checked.error();
  }
}

TEST_P(ModuleFile, ModulesOfAnotherBuildOrOfNoOneAndAnEntryMissingAreRefused) {
  const Module module = GetParam();
  const struct {
    std::filesystem::path file;
    const char* text;
  } cases[] = {
      {FIXTURES / "another-build" / module.file, "belongs to another build (identity 0123456789ab"},
      {FIXTURES / "liborvane-unrelated.so", "carries no build identity"},
      {FIXTURES / "liborvane-no-entry.so", "has no entry "},
      {dir.path(), "is not a file"},
      {dir.path() / "absent.so", "cannot be opened"},
  };
  // The cases cover a copy from another build, a library with no identity, one lacking the entry,
  // a folder and an absent path.
  for (const auto& refused : cases) {
    const auto checked = check_module_file(refused.file, build_identity(), module.entry);
    ASSERT_FALSE(checked) << refused.file;
    EXPECT_NE(checked.error().find(refused.text), std::string::npos)
        << refused.file << ": " << checked.error();
  }
  // A pipe in the module's place is refused, not waited on.
  const std::filesystem::path pipe = dir.path() / module.file;
  // Opening a FIFO for reading would block until a writer appears, so the check must judge the
  // file's type first.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto checked = check_module_file(pipe, build_identity(), module.entry);
  ASSERT_FALSE(checked);
  // The whole error is compared: a pipe gives the same text as a folder.
  EXPECT_EQ(checked.error(), "is not a file");
}

TEST_P(ModuleFile, AModuleOfThisBuildIsRefusedWhereAnotherIdentityIsExpected) {
  const Module module = GetParam();
  // An identity of 64 characters; the error shows only the first 12 characters of each identity.
  const std::string other(64, 'f');
  const auto checked = check_module_file(BUILT / module.file, other, module.entry);
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().find("belongs to another build (identity " +
                                 std::string(build_identity().substr(0, 12)) +
                                 ", this program's ffffffffffff)"),
            std::string::npos)
      << checked.error();
}

// The sanitizers' build has no shell.
const std::vector<Module> MODULES = [] {
  std::vector<Module> modules{{"Http", HTTP_MODULE_FILE, HTTP_MODULE_ENTRY}};
  if (WITH_SHELL_MODULE) modules.push_back({"Shell", "liborvane-shell.so", SHELL_ENTRY});
  return modules;
}();

// The generator names the instances by Module::name, for example
// BothModules/ModuleFile.ThisBuildsModulePasses/Http.
INSTANTIATE_TEST_SUITE_P(BothModules, ModuleFile, ::testing::ValuesIn(MODULES),
                         [](const auto& info) { return std::string(info.param.name); });

// The folders are searched in the order none, cut, other. The error names all three folders in
// that order, then gives a reason for each copy it found, joined by "; ". The folder none
// contributes no reason, because it holds no copy.
TEST(ModuleLoader, TakesTheFirstGoodCopyAndNamesEveryFolderAndWhatIsWrongWithEachCopy) {
  TempDir dir;
  const std::filesystem::path cut = dir.path() / "cut";
  const std::filesystem::path other = dir.path() / "other";
  const std::filesystem::path none = dir.path() / "none";
  for (const auto& folder : {cut, other, none}) std::filesystem::create_directories(folder);
  const std::string built = bytes_of(BUILT / HTTP_MODULE_FILE);
  // Half the module's bytes, so this copy is refused as cut short.
  write(cut / HTTP_MODULE_FILE, built.substr(0, built.size() / 2));
  std::filesystem::copy_file(FIXTURES / "another-build" / HTTP_MODULE_FILE,
                             other / HTTP_MODULE_FILE);

  const auto refused =
      load_module_entry({none, cut, other}, HTTP_MODULE_FILE, build_identity(), HTTP_MODULE_ENTRY);
  ASSERT_FALSE(refused);
  const std::string folders = none.string() + ", " + cut.string() + ", " + other.string();
  EXPECT_EQ(refused.error().find("no usable liborvane-http.so in " + folders + ": " +
                                 (cut / HTTP_MODULE_FILE).string() + " is cut short: "),
            0u)
      << refused.error();
  EXPECT_NE(refused.error().find("; " + (other / HTTP_MODULE_FILE).string() +
                                 " belongs to another build"),
            std::string::npos)
      << refused.error();

  const auto missing =
      load_module_entry({none}, HTTP_MODULE_FILE, build_identity(), HTTP_MODULE_ENTRY);
  ASSERT_FALSE(missing);
  // With no copy in any folder, the error is the short text alone, with no reasons.
  EXPECT_EQ(missing.error(), "no liborvane-http.so in " + none.string());

  // Past the refused copies, the good one is loaded.
  const auto entry =
      load_module_entry({cut, other, BUILT}, HTTP_MODULE_FILE, build_identity(), HTTP_MODULE_ENTRY);
  // BUILT comes last, so the good copy is found only after both refused copies have been passed
  // over.
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_NE(*entry, nullptr);
}

// The relative library folder is resolved against the executable's folder and normalized, so
// /src/build/test/src/app/../lib/orvane becomes /src/build/test/src/lib/orvane. The configured
// folder is appended after it. In the second case the two folders are the same path, and it
// appears only once. Without a known executable path, only the configured folder remains.
TEST(ModuleFolders, BesideTheProgramThenItsInstallsLibraryFolderThenTheConfiguredOne) {
  const struct {
    const char* name;
    std::optional<std::filesystem::path> executable;
    std::vector<std::filesystem::path> folders;
  } cases[] = {
      {"a build tree",
       "/src/build/test/src/app/orvane",
       {"/src/build/test/src/app", "/src/build/test/src/lib/orvane", "/usr/local/lib/orvane"}},
      {"installed where it was configured to",
       "/usr/local/bin/orvane",
       {"/usr/local/bin", "/usr/local/lib/orvane"}},
      {"installed under another prefix",
       "/opt/o/bin/orvane",
       {"/opt/o/bin", "/opt/o/lib/orvane", "/usr/local/lib/orvane"}},
      {"its own path unknown", std::nullopt, {"/usr/local/lib/orvane"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(module_search_folders(c.executable, "../lib/orvane", "/usr/local/lib/orvane"),
              c.folders)
        << c.name;
  }
}

}  // namespace
}  // namespace orvane::testing
