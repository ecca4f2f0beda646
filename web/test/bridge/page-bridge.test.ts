import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as dom from "../../src/bridge/page-bridge";
import {
  Backend,
  fallbackSettings,
  invokeQuiet,
  invokeStrict,
  onEvent,
  onFileDrag,
  onWindowFocus,
  setShellPort,
  type FileDragEvent,
} from "../../src/bridge/page-bridge";
import { FakeShell } from "../fake-shell";

let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  consoleError.mockRestore();
});

describe("outside the shell", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell(false);
    setShellPort(shell);
  });

  it("answers every operation harmlessly and sends nothing", async () => {
    expect(dom.inShell).toBe(false);
    expect(await invokeQuiet("boot")).toBeNull();
    expect(await Backend.boot()).toBeNull();
    await expect(invokeStrict("ingest_file", { path: "/a" })).rejects.toThrow(/^not running inside Orvane$/);
    await expect(Backend.chatSend("claude", "hi", null, [], [])).rejects.toThrow("not running inside Orvane");
    expect(await Backend.pickFiles()).toEqual([]);

    const seen: unknown[] = [];
    const offEvent = await onEvent("settings-changed", (p) => seen.push(p));
    const offDrag = await onFileDrag((e) => seen.push(e));
    const offFocus = await onWindowFocus((f) => seen.push(f));
    expect(shell.listenerCount()).toBe(0);
    shell.emit("settings-changed", {});
    shell.emit("file-drag", { type: "enter", paths: ["/a"] });
    offEvent();
    offDrag();
    offFocus();

    expect(seen).toEqual([]);
    expect(shell.calls).toEqual([]);
    expect(shell.dialogOptions).toEqual([]);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("computes inShell again when another port is set", () => {
    setShellPort(new FakeShell(true));
    expect(dom.inShell).toBe(true);
    setShellPort(new FakeShell(false));
    expect(dom.inShell).toBe(false);
  });
});

describe("inside the shell", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell(true);
    setShellPort(shell);
  });

  it("quiet calls resolve the result, or null with a console line on failure", async () => {
    shell.answer("donate_url", () => "https://example.test/donate");
    expect(await invokeQuiet("donate_url")).toBe("https://example.test/donate");

    const failure = "invalid args `url` for command `open_url`: missing field";
    shell.answer("open_url", () => {
      throw failure;
    });
    expect(await Backend.openUrl("x")).toBeNull();
    expect(consoleError).toHaveBeenCalledWith("[orvane] open_url failed", failure);
  });

  it("strict calls resolve the result, or reject with the back end's error text", async () => {
    shell.answer("ingest_file", () => ({ name: "a.txt", path: "/inbox/a.txt", size: 3 }));
    expect(await Backend.ingestFile("/home/a.txt")).toEqual({
      name: "a.txt",
      path: "/inbox/a.txt",
      size: 3,
    });

    shell.answer("setup_test", () => {
      throw "Claude Code 답이 비어 있어요.";
    });
    await expect(Backend.setupTest("claude")).rejects.toThrow(/^Claude Code 답이 비어 있어요\.$/);

    const error = new Error("disk full");
    shell.answer("check_update", () => {
      throw error;
    });
    await expect(Backend.checkUpdate()).rejects.toBe(error);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("sends each Backend method as its command with exactly its argument keys", async () => {
    const settings = structuredClone(fallbackSettings);
    const rows: [() => Promise<unknown>, string, object][] = [
      [() => Backend.boot(), "boot", {}],
      [() => Backend.saveSettings(settings), "save_settings", { settings }],
      [() => Backend.setCollapsed(true), "set_collapsed", { collapsed: true }],
      [() => Backend.setIslandRect(1, 2, 3, 4), "set_island_rect", { x: 1, y: 2, width: 3, height: 4 }],
      [() => Backend.focusWindow(false), "focus_window", { focused: false }],
      [() => Backend.reposition(), "reposition", {}],
      [() => Backend.openUrl("https://a.test"), "open_url", { url: "https://a.test" }],
      [() => Backend.openSettingsWindow(), "open_settings_window", {}],
      [() => Backend.log("drag enter 1 file(s)"), "log_line", { message: "drag enter 1 file(s)" }],
      [
        () => Backend.chatSend("search", "q", null, [{ name: "a", path: "/a" }], []),
        "chat_send",
        { provider: "search", query: "q", context: null, files: [{ name: "a", path: "/a" }], history: [] },
      ],
      [() => Backend.ingestFile("/a"), "ingest_file", { path: "/a" }],
      [() => Backend.secretPresent("n8n_url"), "secret_present", { key: "n8n_url" }],
      [() => Backend.refreshIntegration("integration_n8n"), "refresh_integration", { id: "integration_n8n" }],
      [() => Backend.openN8n(), "open_n8n", {}],
      [() => Backend.setPaused(true), "set_paused", { paused: true }],
      [() => Backend.openSetupWindow(), "open_setup_window", {}],
      [() => Backend.setupInstalled("cursor"), "setup_installed", { ai: "cursor" }],
      [() => Backend.setupInstall("copilot"), "setup_install", { ai: "copilot" }],
      [() => Backend.setupLogin("chatgpt"), "setup_login", { ai: "chatgpt" }],
      [() => Backend.setupTest("claude"), "setup_test", { ai: "claude" }],
      [
        () => Backend.finishSetup({ claude: "app", cursor: "off" }),
        "finish_setup",
        { connections: { claude: "app", cursor: "off" } },
      ],
      [() => Backend.openWebChat("chatgpt"), "open_web_chat", { provider: "chatgpt" }],
      [() => Backend.donateUrl(), "donate_url", {}],
      [() => Backend.openDonate(), "open_donate_page", {}],
      [() => Backend.updateInfo(), "update_info", {}],
      [() => Backend.checkUpdate(), "check_update", {}],
      [() => Backend.openUpdate(), "open_update", {}],
    ];
    for (const [call, cmd, args] of rows) {
      shell.calls = [];
      await call();
      expect(shell.calls, cmd).toEqual([{ cmd, args }]);
    }
  });

  it("uses the quiet style for the quiet rows and the strict style for the strict rows", async () => {
    const strict = new Set(["chat_send", "ingest_file", "setup_install", "setup_login", "setup_test", "check_update"]);
    const all: [string, () => Promise<unknown>][] = [
      ["boot", () => Backend.boot()],
      ["secret_present", () => Backend.secretPresent("k")],
      ["setup_installed", () => Backend.setupInstalled("claude")],
      ["finish_setup", () => Backend.finishSetup({})],
      ["chat_send", () => Backend.chatSend("claude", "q", null, [], [])],
      ["ingest_file", () => Backend.ingestFile("/a")],
      ["setup_install", () => Backend.setupInstall("claude")],
      ["setup_login", () => Backend.setupLogin("claude")],
      ["setup_test", () => Backend.setupTest("claude")],
      ["check_update", () => Backend.checkUpdate()],
    ];
    for (const [cmd, call] of all) {
      shell.answer(cmd, () => {
        throw "boom";
      });
      if (strict.has(cmd)) await expect(call(), cmd).rejects.toThrow("boom");
      else expect(await call(), cmd).toBeNull();
    }
    expect(consoleError).toHaveBeenCalledTimes(all.length - strict.size);
  });

  it("delivers an event's payload alone until it is unlistened", async () => {
    const seen: unknown[] = [];
    const off = await onEvent<{ x: number }>("cursor", (p) => seen.push(p));
    shell.emit("cursor", { x: 5, y: 6 });
    shell.emit("tray", "pause");
    off();
    off();
    shell.emit("cursor", { x: 7, y: 8 });
    expect(seen).toEqual([{ x: 5, y: 6 }]);
    expect(shell.listenerCount()).toBe(0);
  });

  it("reports the window's focus and blur", async () => {
    const seen: boolean[] = [];
    const off = await onWindowFocus((f) => seen.push(f));
    shell.focus(false);
    shell.focus(true);
    off();
    shell.focus(false);
    expect(seen).toEqual([false, true]);
  });

  it("joins the back end's file drags and the webview's own, reshaped, in one subscription", async () => {
    const seen: FileDragEvent[] = [];
    const off = await onFileDrag((e) => seen.push(e));

    const payload = { type: "drop", paths: ["C:\\a.txt"] };
    shell.emit("file-drag", payload);
    shell.drag("enter", { paths: ["/x/a.png", 7, "/x/b.txt"], position: { x: 10, y: 20 }, extra: 1 });
    shell.drag("over", { position: { x: 11, y: 21 } });
    shell.drag("leave", { anything: true });
    shell.drag("drop", { paths: "/not/a/list", position: { x: "bad" } });
    shell.drag("drop", null);

    expect(seen[0]).toBe(payload);
    expect(seen.slice(1)).toEqual([
      { type: "enter", paths: ["/x/a.png", "/x/b.txt"], position: { x: 10, y: 20 } },
      { type: "over", position: { x: 11, y: 21 } },
      { type: "leave" },
      { type: "drop", paths: [], position: { x: 0, y: 0 } },
      { type: "drop", paths: [], position: { x: 0, y: 0 } },
    ]);

    off();
    expect(shell.listenerCount()).toBe(0);
    shell.emit("file-drag", payload);
    shell.drag("over", { position: { x: 1, y: 1 } });
    expect(seen).toHaveLength(6);
  });

  it("opens the file dialog for several files and normalises its answer", async () => {
    const cases: [string[] | null | string, string[]][] = [
      [null, []],
      ["/one", ["/one"]],
      [["/one"], ["/one"]],
      [
        ["/a", "/b", "/c"],
        ["/a", "/b", "/c"],
      ],
    ];
    for (const [answer, expected] of cases) {
      shell.dialogAnswer = () => Promise.resolve(answer as string[] | null);
      expect(await Backend.pickFiles()).toEqual(expected);
    }
    expect(shell.dialogOptions[0]).toEqual({ multiple: true, title: "Choose files for Orvane" });

    const error = new Error("refused");
    shell.dialogAnswer = () => Promise.reject(error);
    expect(await Backend.pickFiles()).toEqual([]);
    expect(consoleError).toHaveBeenCalledWith("[orvane] file picker failed", error);
  });
});
