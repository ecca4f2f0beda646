// The setup forms of both systems as pure functions: the install commands,
// how PATH is refreshed, the quoting and the login consoles' scripts.
#include <gtest/gtest.h>

#include "agents/setup_linux_rules.h"
#include "agents/setup_login.h"
#include "agents/setup_windows_rules.h"

namespace orvane {
namespace {

using Args = std::vector<std::string>;

// Each Windows install runs powershell with -NoProfile -ExecutionPolicy Bypass -Command and one
// command per agent; Claude and ChatGpt fetch an install.ps1 over https and pipe it to iex.
TEST(WindowsSetup, InstallRunsThePowerShellCommandOfEachAgent) {
  EXPECT_EQ(windows_setup::install_arguments(Ai::Cursor),
            (Args{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                  "irm 'https://cursor.com/install?win32=true' | iex"}));
  for (const Ai ai : {Ai::Claude, Ai::ChatGpt}) {
    const std::string command = windows_setup::install_arguments(ai).back();
    EXPECT_TRUE(command.starts_with("irm https://")) << command;
    EXPECT_TRUE(command.ends_with("/install.ps1 | iex")) << command;
  }
  // INSTALL_COMMANDS is indexed directly: entry 1 is the codex script and entry 2 embeds
  // CURSOR_INSTALL_SCRIPT.
  EXPECT_TRUE(windows_setup::INSTALL_COMMANDS[1].ends_with("/codex/install.ps1 | iex"));
  EXPECT_TRUE(windows_setup::INSTALL_COMMANDS[2].contains(CURSOR_INSTALL_SCRIPT));
  EXPECT_EQ(windows_setup::cursor_missing_text(),
            "Cursor CLI(cursor-agent)를 찾을 수 없어요. PowerShell에서 irm "
            "'https://cursor.com/install?win32=true' | iex 로 설치한 뒤 cursor-agent login 으로 "
            "로그인해 주세요.");
  // Copilot goes through winget silently, accepting the source and package agreements up front so
  // no prompt appears.
  EXPECT_EQ(windows_setup::install_arguments(Ai::Copilot).back(),
            "winget install --id GitHub.Copilot -e --silent --accept-source-agreements "
            "--accept-package-agreements");

  // The path query is a bare -NoProfile -Command call with no execution-policy flags.
  const Args query = windows_setup::path_query_arguments();
  ASSERT_EQ(query.size(), 3u);
  EXPECT_EQ(query[0], "-NoProfile");
  EXPECT_EQ(query[1], "-Command");
  // Only the length of the query command is pinned, so any edit to its text shows up here.
  EXPECT_EQ(query[2].size(), 116u);

  // env builds a lookup that answers only SystemRoot, with root or nothing.
  const auto env = [](std::optional<std::string> root) {
    return [root](std::string_view name) {
      return name == "SystemRoot" ? root : std::optional<std::string>();
    };
  };
  // With SystemRoot set, the full System32 path to powershell.exe is used; without it, the bare
  // name is left to the search path.
  EXPECT_EQ(windows_setup::powershell_program(env("C:\\Windows")),
            std::filesystem::path("C:\\Windows") / "System32" / "WindowsPowerShell" / "v1.0" /
                "powershell.exe");
  EXPECT_EQ(windows_setup::powershell_program(env(std::nullopt)), "powershell.exe");
}

// refreshed_path trims the query output, returns nothing for blank output so PATH stays as it is,
// and otherwise puts the output, then ';', then the old PATH, removing no duplicates.
TEST(WindowsSetup, RefreshedPathPutsTheSystemFoldersInFront) {
  struct Case {
    const char* name;
    std::string output;
    std::optional<std::string> old_path;
    std::optional<std::string> expected;
  };
  // For example "C:\a;C:\b\r\n" with old "C:\old" trims to "C:\a;C:\b" and gives
  // "C:\a;C:\b;C:\old"; an unset old PATH leaves a trailing ';'.
  const Case cases[] = {
      {"blank output keeps PATH", " \r\n\t ", "C:\\old", std::nullopt},
      {"empty output keeps PATH", "", "C:\\old", std::nullopt},
      {"two folders in front with one more ;", "C:\\a;C:\\b\r\n", "C:\\old", "C:\\a;C:\\b;C:\\old"},
      {"unset PATH counts as empty", "C:\\a", std::nullopt, "C:\\a;"},
      {"nothing removed, twice is fine", "C:\\old", "C:\\old", "C:\\old;C:\\old"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_setup::refreshed_path(c.output, c.old_path), c.expected) << c.name;
  }
}

// powershell_quote wraps the text in single quotes and doubles the ASCII quote and each of U+2018
// to U+201B, since any of them would end the quoted string; $ and & stay literal inside.
TEST(WindowsSetup, PowerShellQuoteDoublesEveryKindOfSingleQuote) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"a'b", "'a''b'"},
      {"C:\\Program Files\\x", "'C:\\Program Files\\x'"},
      {"''", "''''''"},
      // U+2018 to U+201B end PowerShell's quotes too.
      {"it\u2019s", "'it\u2019\u2019s'"},
      {"\u2018\u201A\u201B", "'\u2018\u2018\u201A\u201A\u201B\u201B'"},
      // Neighbouring characters are left alone.
      {"\u2014\u201C\u201D", "'\u2014\u201C\u201D'"},
      {"$env:x; & calc", "'$env:x; & calc'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windows_setup::powershell_quote(c.text), c.quoted) << c.text;
}

// Each login script sets the window title, prints the hint in cyan, prints a blank line, then
// calls the quoted words with &.
TEST(WindowsSetup, LoginScriptOfEachAgent) {
  const LocatedCli codex{"C:\\Users\\a\\AppData\\Roaming\\npm\\codex.cmd", {}};
  EXPECT_EQ(windows_setup::login_script(Ai::ChatGpt, login_words(Ai::ChatGpt, codex)),
            "$Host.UI.RawUI.WindowTitle = 'Orvane - ChatGPT 로그인'; Write-Host '브라우저가 "
            "열리면 ChatGPT 계정으로 로그인하세요. 로그인이 끝나면 이 창을 닫아도 됩니다.' "
            "-ForegroundColor Cyan; Write-Host ''; & "
            "'C:\\Users\\a\\AppData\\Roaming\\npm\\codex.cmd' 'login'");

  // The Claude hint shows its own quotes: doubled inside the quoted text.
  const LocatedCli claude{"C:\\Users\\O\u2019Neil\\.local\\bin\\claude.exe", {}};
  const std::string script =
      windows_setup::login_script(Ai::Claude, login_words(Ai::Claude, claude));
  EXPECT_TRUE(
      script.contains("Write-Host '브라우저가 열리면 Claude 계정으로 로그인하세요. "
                      "''Login successful''이 나오면 이 창을 닫아도 됩니다.' "))
      << script;
  EXPECT_TRUE(script.ends_with("; & 'C:\\Users\\O\u2019\u2019Neil\\.local\\bin\\claude.exe'"))
      << script;

  // Cursor is located as node.exe plus its index.js, and both are quoted before the login word.
  const LocatedCli cursor{"C:\\c\\versions\\1\\node.exe", {"C:\\c\\versions\\1\\index.js"}};
  EXPECT_TRUE(windows_setup::login_script(Ai::Cursor, login_words(Ai::Cursor, cursor))
                  .ends_with("& 'C:\\c\\versions\\1\\node.exe' 'C:\\c\\versions\\1\\index.js' "
                             "'login'"));
  // Copilot's login runs the program with no words after it.
  const LocatedCli copilot{"C:\\npm\\copilot.cmd", {}};
  EXPECT_TRUE(windows_setup::login_script(Ai::Copilot, login_words(Ai::Copilot, copilot))
                  .ends_with("Write-Host ''; & 'C:\\npm\\copilot.cmd'"));

  // -NoExit keeps the window open after the login command ends, with the script passed last after
  // -Command.
  EXPECT_EQ(windows_setup::login_arguments("S"),
            (Args{"-NoExit", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", "S"}));
}

// npm installs go to a --prefix inside the user's home, and ~/.local/bin is the only user folder
// added for programs.
TEST(LinuxSetup, InstallsGoIntoTheUsersOwnFolders) {
  EXPECT_EQ(linux_setup::npm_install_arguments("@openai/codex", "/home/u/.local"),
            (Args{"install", "--global", "--prefix", "/home/u/.local", "--no-audit", "--no-fund",
                  "--no-update-notifier", "@openai/codex"}));
  EXPECT_EQ(linux_setup::user_program_folders("/home/u"),
            std::vector<std::filesystem::path>{"/home/u/.local/bin"});

  // The vendor's script over https only, run only when it arrived whole.
  const Args cursor = linux_setup::cursor_install_arguments();
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[0], "-c");
  const std::string& script = cursor[1];
  EXPECT_TRUE(script.contains("--proto '=https' --proto-redir '=https'")) << script;
  EXPECT_TRUE(script.contains("-fsSL -o \"$script\" 'https://cursor.com/install'")) << script;
  EXPECT_TRUE(script.starts_with("set -eu\n")) << script;
  EXPECT_FALSE(script.contains("| bash")) << script;
}

// Each not-found text names the setup's own install, which a user can paste.
TEST(LinuxSetup, NotFoundTextsNameTheSetupsInstall) {
  // Each Linux text names the same --prefix ~/.local install that npm_install_arguments builds,
  // while the Windows texts keep npm i -g.
  EXPECT_EQ(linux_setup::codex_missing_text(),
            "ChatGPT(Codex CLI)를 찾을 수 없어요. npm install --global --prefix ~/.local "
            "@openai/codex 로 설치한 뒤 터미널에서 codex 를 한 번 실행해 로그인해 주세요.");
  EXPECT_EQ(linux_setup::copilot_missing_text(),
            "GitHub Copilot CLI(copilot)를 찾을 수 없어요. npm install --global --prefix ~/.local "
            "@github/copilot 로 설치한 뒤 터미널에서 copilot login 으로 로그인해 주세요.");
  EXPECT_EQ(linux_setup::cursor_missing_text(),
            "Cursor CLI(cursor-agent)를 찾을 수 없어요. 터미널에서 script=$(mktemp) && curl "
            "--proto '=https' --proto-redir '=https' --tlsv1.2 -fsSL -o \"$script\" "
            "'https://cursor.com/install' && bash \"$script\"; rm -f \"$script\" 로 설치한 뒤 "
            "cursor-agent login 으로 로그인해 주세요.");
  // Windows keeps npm's global install.
  EXPECT_TRUE(windows_setup::codex_missing_text().contains(" npm i -g @openai/codex 로 설치한 뒤"));
  EXPECT_TRUE(
      windows_setup::copilot_missing_text().contains(" npm i -g @github/copilot 로 설치한 뒤"));
}

// Without a window manager the console opens where the program says: beside
// the setup window, never over it.
TEST(LinuxSetup, ConsoleGoesWhereItCoversNothingOfTheSetupWindow) {
  struct Case {
    const char* name;
    Display display;
    WindowGeometry setup;
    std::optional<std::string> geometry;
  };
  // A 1920x1080 display at the origin with scale 1, shared by most cases.
  const Display full_hd{std::nullopt, 0, 0, 1920, 1080, 1.0};
  // The console keeps a 24-pixel gap from the window, scaled: at the right edge the left side is
  // used, at 1000 - 24 minus the console's width giving 252; below a 300-tall window gives y 324;
  // at scale 2 the gap is 48, so 1320 + 1200 + 48 = 2568; a console that would spill past y 1080
  // is lifted to 620.
  const Case cases[] = {
      {"centred: the right, cut to fit", full_hd, {{660, 200}, {600, 680}, 1.0}, "70x24+1284+200"},
      {"at the right edge: the left, as wide as it gets",
       full_hd,
       {{1000, 100}, {600, 680}, 1.0},
       "80x24+252+100"},
      {"low on the display: above, from the window's left",
       full_hd,
       {{100, 600}, {1800, 400}, 1.0},
       "80x24+100+116"},
      {"as wide as the display: below", full_hd, {{0, 0}, {1920, 300}, 1.0}, "80x24+0+324"},
      {"tall near the bottom: kept above the display's bottom",
       full_hd,
       {{700, 900}, {300, 100}, 1.0},
       "80x24+1024+620"},
      {"at scale 2 the cells are twice as big",
       {std::nullopt, 0, 0, 3840, 2160, 2.0},
       {{1320, 400}, {1200, 1360}, 2.0},
       "70x24+2568+400"},
      {"on a second display",
       {std::nullopt, 1920, 0, 1920, 1080, 1.0},
       {{2580, 200}, {600, 680}, 1.0},
       "70x24+3204+200"},
      {"no side has room",
       {std::nullopt, 0, 0, 800, 600, 1.0},
       {{100, 0}, {600, 600}, 1.0},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linux_setup::console_geometry({c.display, c.setup}), c.geometry) << c.name;
  }
}

// path_with_folders puts only the missing folders in front, in their given order; an entry matches
// exactly or with a trailing slash, so /h/.local/binx is another folder; nothing missing gives
// nothing, and an unset or empty PATH gives just the folders with no trailing colon.
TEST(LinuxSetup, PathGetsTheMissingFoldersInFront) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::optional<std::string> expected;
  };
  const std::vector<std::filesystem::path> folders = {"/h/.local/bin", "/h/npm/bin"};
  const Case cases[] = {
      {"both missing", "/usr/bin:/bin", "/h/.local/bin:/h/npm/bin:/usr/bin:/bin"},
      {"one there already", "/usr/bin:/h/.local/bin/", "/h/npm/bin:/usr/bin:/h/.local/bin/"},
      {"all there", "/h/npm/bin:/h/.local/bin", std::nullopt},
      {"unset", std::nullopt, "/h/.local/bin:/h/npm/bin"},
      {"empty", "", "/h/.local/bin:/h/npm/bin"},
      {"a longer entry is another folder", "/h/.local/binx",
       "/h/.local/bin:/h/npm/bin:/h/.local/binx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linux_setup::path_with_folders(c.path, folders), c.expected) << c.name;
  }
}

// shell_quote single-quotes the whole word and writes each ' as '\'', which leaves $ and backticks
// literal.
TEST(LinuxSetup, LoginScriptQuotesEveryWordForTheShell) {
  EXPECT_EQ(linux_setup::shell_quote(""), "''");
  EXPECT_EQ(linux_setup::shell_quote("it's $HOME `x`"), "'it'\\''s $HOME `x`'");

  const LocatedCli codex{"/home/o'neil/.local/bin/codex", {}};
  // The script sets the title with an escape sequence, prints the hint in cyan, runs the quoted
  // words, then execs the user's shell, or /bin/sh, so the terminal stays open.
  EXPECT_EQ(linux_setup::login_script(Ai::ChatGpt, login_words(Ai::ChatGpt, codex)),
            "printf '\\033]0;%s\\007' 'Orvane - ChatGPT 로그인'\n"
            "printf '\\033[36m%s\\033[0m\\n\\n' '브라우저가 열리면 ChatGPT 계정으로 로그인하세요. "
            "로그인이 끝나면 이 창을 닫아도 됩니다.'\n"
            "'/home/o'\\''neil/.local/bin/codex' 'login'\n"
            "exec \"${SHELL:-/bin/sh}\"\n");
  const std::string claude =
      linux_setup::login_script(Ai::Claude, login_words(Ai::Claude, {"/c", {}}));
  EXPECT_TRUE(claude.contains("로그인하세요. '\\''Login successful'\\''이 나오면")) << claude;
  EXPECT_TRUE(claude.contains("\n'/c'\nexec")) << claude;

  // An xterm's own fonts have no Hangul: it is given fontconfig faces.
  EXPECT_EQ(
      linux_setup::terminal_arguments("xterm", "T", "S"),
      (Args{"-T", "T", "-fa", "DejaVu Sans Mono", "-fd", "Noto Sans Mono CJK KR:matrix=1.2 0 0 1",
            "-fs", "11", "-e", "/bin/sh", "-c", "S"}));
  EXPECT_EQ(
      linux_setup::terminal_arguments("xterm", "T", "S", "70x24+1284+200"),
      (Args{"-T", "T", "-fa", "DejaVu Sans Mono", "-fd", "Noto Sans Mono CJK KR:matrix=1.2 0 0 1",
            "-fs", "11", "-geometry", "70x24+1284+200", "-e", "/bin/sh", "-c", "S"}));
  EXPECT_EQ(linux_setup::terminal_arguments("gnome-terminal", "T", "S", "70x24+1284+200"),
            linux_setup::terminal_arguments("gnome-terminal", "T", "S"));
  EXPECT_EQ(linux_setup::terminal_arguments("uxterm", "T", "S"),
            linux_setup::terminal_arguments("xterm", "T", "S"));
  EXPECT_EQ(linux_setup::terminal_arguments("x-terminal-emulator", "T", "S"),
            (Args{"-T", "T", "-e", "/bin/sh", "-c", "S"}));
  EXPECT_EQ(linux_setup::terminal_arguments("gnome-terminal", "T", "S"),
            (Args{"--title", "T", "--", "/bin/sh", "-c", "S"}));
  EXPECT_EQ(linux_setup::terminal_arguments("kitty", "T", "S"),
            (Args{"--title", "T", "/bin/sh", "-c", "S"}));
}

// terminal_kind treats x-terminal-emulator as an xterm only when it resolves to lxterm, uxterm or
// xterm; any other name keeps its own kind, even when it resolves to xterm.
TEST(LinuxSetup, XTerminalEmulatorIsAnXtermWhenItLinksToOne) {
  struct Case {
    std::string_view terminal;
    std::filesystem::path resolved;
    std::string_view kind;
  };
  const Case cases[] = {
      {"x-terminal-emulator", "/usr/bin/lxterm", "xterm"},
      {"x-terminal-emulator", "/usr/bin/uxterm", "xterm"},
      {"x-terminal-emulator", "/usr/bin/xterm", "xterm"},
      {"x-terminal-emulator", "/usr/bin/gnome-terminal.wrapper", "x-terminal-emulator"},
      {"x-terminal-emulator", "/usr/bin/x-terminal-emulator", "x-terminal-emulator"},
      {"konsole", "/usr/bin/xterm", "konsole"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linux_setup::terminal_kind(c.terminal, c.resolved), c.kind) << c.resolved;
  }
}

}  // namespace
}  // namespace orvane
