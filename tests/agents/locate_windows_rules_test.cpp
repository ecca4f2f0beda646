/*
 * Checks the Windows search rules in windows_search on any host by handing them an EnvLookup over
 * a map instead of the real environment. Machine makes files and folders under a temporary root
 * and holds the variables, and relative() reports a found path relative to that root, or "none".
 * The tests cover PATH folders tried against PATHEXT extensions, quoted PATH entries, fixed
 * fallback places under APPDATA, USERPROFILE and LOCALAPPDATA, Cursor's versions folder, and how
 * cursor_version_key reads a folder name.
 */
#include "agents/locate_windows_rules.h"

#include <map>

#include <gtest/gtest.h>

#include "agents/locate.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// A made-up environment over real temporary folders.
struct Machine {
  TempDir root;
  // std::less<> makes lookups transparent, so env() can find by string_view without building a
  // string.
  std::map<std::string, std::string, std::less<>> vars;

  fs::path dir(const std::string& name) const { return root.path() / name; }
  void file(const std::string& relative) { write_file(dir(relative), "x"); }
  void folder(const std::string& relative) { fs::create_directories(dir(relative)); }
  // The folders are joined with ';', the Windows list separator, with no quoting.
  void path(std::initializer_list<std::string> folders) {
    std::string value;
    for (const std::string& folder : folders) value += (value.empty() ? "" : ";") + folder;
    vars["PATH"] = value;
  }
  EnvLookup env() const {
    // The lookup captures this and reads vars at call time, so later changes to vars are seen, and
    // the Machine must outlive it.
    return [this](std::string_view name) -> std::optional<std::string> {
      const auto found = vars.find(name);
      if (found == vars.end()) return std::nullopt;
      return found->second;
    };
  }
};

std::string relative(const Machine& m, const std::optional<fs::path>& found) {
  if (!found) return "none";
  // generic_string gives forward slashes, so the expected strings match on any host.
  return found->lexically_relative(m.root.path()).generic_string();
}

TEST(WindowsRules, PathSearchTriesEachFolderWithEachExtension) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // "-" prefix: a folder of that name
    std::optional<std::string> pathext;
    std::string found;
  };
  // Traced through the cases, the default order is .com, then .exe, then .cmd and .bat, and every
  // extension is tried in folder a before any in folder b. With PATHEXT ";;.EXE;" only .exe is
  // left, so a/claude.cmd is skipped and b/claude.exe is found.
  const std::vector<Case> cases = {
      {"default list, in order, in the first folder first",
       {"a/claude.cmd", "a/claude.exe", "b/claude.com"},
       std::nullopt,
       "a/claude.exe"},
      {"default list begins with .com",
       {"a/claude.com", "a/claude.exe"},
       std::nullopt,
       "a/claude.com"},
      {"the next folder only after all extensions",
       {"a/claude.bat", "b/claude.com"},
       std::nullopt,
       "a/claude.bat"},
      {"empty parts skipped, parts lower-cased",
       {"a/claude.cmd", "b/claude.exe"},
       std::string(";;.EXE;"),
       "b/claude.exe"},
      {"a folder with the file's name is passed over",
       {"-a/claude.exe", "b/claude.exe"},
       std::nullopt,
       "b/claude.exe"},
      {"never the bare name", {"a/claude", "b/claude.txt"}, std::nullopt, "none"},
      {"only the listed extensions", {"a/claude.exe"}, std::string(".CMD"), "none"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.folder("a");
    m.folder("b");
    for (const std::string& f : c.files) {
      if (f.starts_with("-")) {
        m.folder(f.substr(1));
      } else {
        m.file(f);
      }
    }
    m.path({m.dir("a").string(), m.dir("b").string()});
    // Without PATHEXT the default extension list applies.
    if (c.pathext) m.vars["PATHEXT"] = *c.pathext;
    EXPECT_EQ(relative(m, windows_search::find_on_path("claude", m.env())), c.found) << c.what;
  }
}

TEST(WindowsRules, PathListDropsQuotesAndEmptyEntries) {
  // Quotes are dropped, a ';' inside quotes stays part of the entry, and empty entries vanish. A
  // quote in the middle of an entry is removed too, so "D:\\\"d\"" becomes "D:\\d".
  EXPECT_EQ(windows_search::split_path_list("C:\\a;\"C:\\b;c\";;D:\\\"d\""),
            (std::vector<std::string>{"C:\\a", "C:\\b;c", "D:\\d"}));

  Machine m;
  m.file("odd;name/codex.cmd");
  // A folder whose name holds ';' is reachable only through a quoted PATH entry.
  m.vars["PATH"] = "\"" + m.dir("odd;name").string() + "\"";
  EXPECT_EQ(relative(m, windows_search::find_on_path("codex", m.env())), "odd;name/codex.cmd");
}

TEST(WindowsRules, PathUnsetStillTriesTheFixedPlaces) {
  Machine m;
  m.vars["APPDATA"] = m.dir("roaming").string();
  m.vars["USERPROFILE"] = m.dir("home").string();
  m.file("roaming/npm/codex.cmd");
  m.file("roaming/npm/copilot.cmd");
  m.file("roaming/npm/copilot.exe");
  m.file("home/.local/bin/claude.exe");
  // With no PATH the bare search finds nothing, but find_npm_cli still looks in APPDATA\npm and
  // find_claude in USERPROFILE\.local\bin. Copilot has both .cmd and .exe there, and .exe is
  // taken, in line with the default order.
  EXPECT_FALSE(windows_search::find_on_path("codex", m.env()));
  EXPECT_EQ(relative(m, windows_search::find_npm_cli("codex", m.env())), "roaming/npm/codex.cmd");
  EXPECT_EQ(relative(m, windows_search::find_npm_cli("copilot", m.env())),
            "roaming/npm/copilot.exe");
  EXPECT_EQ(relative(m, windows_search::find_claude(m.env())), "home/.local/bin/claude.exe");

  // PATH comes first.
  m.file("bin/claude.cmd");
  m.file("bin/codex.exe");
  // PATH entries come before the fixed places, even a .cmd over an .exe.
  m.vars["PATH"] = m.dir("bin").string();
  EXPECT_EQ(relative(m, windows_search::find_claude(m.env())), "bin/claude.cmd");
  EXPECT_EQ(relative(m, windows_search::find_npm_cli("codex", m.env())), "bin/codex.exe");

  m.vars.erase("APPDATA");
  // Without APPDATA there is no npm folder to look in, and copilot is not on PATH.
  EXPECT_FALSE(windows_search::find_npm_cli("copilot", m.env()));
}

TEST(WindowsRules, CursorAgentVersionsFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // under local/cursor-agent unless they begin with "bin/"
    bool versions_folder;
    std::string program;
    std::vector<std::string> args;
  };
  // A version counts only if it has both node.exe and index.js, and versions are compared by
  // number. When none is complete, PATH comes first, then cursor-agent.cmd in the base folder.
  // With no versions folder at all, nothing is found even when both of those exist.
  const std::vector<Case> cases = {
      {"no versions folder: not found, whatever else lies around",
       {"bin/cursor-agent.exe", "cursor-agent.cmd"},
       false,
       "none",
       {}},
      {"numeric order, not text order",
       {"versions/2025.9.30-x/node.exe", "versions/2025.9.30-x/index.js",
        "versions/2025.10.1-y/node.exe", "versions/2025.10.1-y/index.js"},
       true,
       "local/cursor-agent/versions/2025.10.1-y/node.exe",
       {"local/cursor-agent/versions/2025.10.1-y/index.js"}},
      {"a newer incomplete version is passed over",
       {"versions/2025.9.30-x/node.exe", "versions/2025.9.30-x/index.js",
        "versions/2026.1.1-z/node.exe"},
       true,
       "local/cursor-agent/versions/2025.9.30-x/node.exe",
       {"local/cursor-agent/versions/2025.9.30-x/index.js"}},
      {"only incomplete versions: PATH first",
       {"versions/2026.1.1-z/index.js", "bin/cursor-agent.exe", "cursor-agent.cmd"},
       true,
       "bin/cursor-agent.exe",
       {}},
      {"only incomplete versions: then the base folder's batch file",
       {"versions/2026.1.1-z/node.exe", "cursor-agent.cmd"},
       true,
       "local/cursor-agent/cursor-agent.cmd",
       {}},
      {"a version whose path is no valid text counts as not found",
       {"versions/9.0\xFF/node.exe", "versions/9.0\xFF/index.js", "cursor-agent.cmd"},
       true,
       "local/cursor-agent/cursor-agent.cmd",
       {}},
      {"empty versions folder and nothing else", {}, true, "none", {}},
  };
  for (const Case& c : cases) {
    Machine m;
    m.vars["LOCALAPPDATA"] = m.dir("local").string();
    m.vars["PATH"] = m.dir("bin").string();
    if (c.versions_folder) m.folder("local/cursor-agent/versions");
    for (const std::string& f : c.files) {
      // Files starting with "bin/" go in the folder that PATH lists. All others go under
      // LOCALAPPDATA's cursor-agent folder.
      m.file(f.starts_with("bin/") ? f : "local/cursor-agent/" + f);
    }
    const auto found = windows_search::find_cursor_agent(m.env());
    EXPECT_EQ(relative(m, found ? std::optional(found->program) : std::nullopt), c.program)
        << c.what;
    std::vector<std::string> args;
    if (found) {
      // Arguments are made relative too, so the expected index.js path does not depend on the
      // temporary root.
      for (const std::string& a : found->args) args.push_back(relative(m, fs::path(a)));
    }
    EXPECT_EQ(args, c.args) << c.what;
  }
  Machine none;
  // With LOCALAPPDATA unset there is no place to look, so the search finds nothing.
  EXPECT_FALSE(windows_search::find_cursor_agent(none.env())) << "LOCALAPPDATA unset";
}

TEST(CursorVersionKey, ReadsThreeNumbersBeforeTheDash) {
  struct Case {
    const char* folder;
    CursorVersionKey key;
  };
  // Only the part before the first dash is read, and only its first three dot-separated numbers
  // are used. A missing, empty, non-numeric or over-32-bit part becomes 0, so 4294967296 gives 0
  // while 4294967295 is kept. A leading dash or text that is not valid UTF-8 gives all zeros.
  const Case cases[] = {
      {"/v/2025.09.17-1a2b3c", {2025, 9, 17}},
      {"/v/1.2", {1, 2, 0}},
      {"/v/nightly", {0, 0, 0}},
      {"/v/1.x.3.4", {1, 0, 3}},
      {"/v/4294967295.4294967296.7-a-b", {4294967295u, 0, 7}},
      {"/v/1..2", {1, 0, 2}},
      {"/v/-1.2", {0, 0, 0}},
      {"/v/1.2.3-\xFF", {0, 0, 0}},  // a name that is no valid text
  };
  for (const Case& c : cases) EXPECT_EQ(cursor_version_key(c.folder), c.key) << c.folder;
}

}  // namespace
}  // namespace orvane
