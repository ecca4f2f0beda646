import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fallbackSettings, setShellPort, type Settings } from "../../src/bridge/page-bridge";
import { startSettingsPage } from "../../src/settings/settings-page";
import { SITE_HOST } from "../../src/settings/site";
import { FakeShell } from "../fake-shell";

let shell: FakeShell;
let root: HTMLElement;
let consoleError: ReturnType<typeof vi.spyOn>;

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function bootWith(settings: Partial<Settings>, version = "1.0.2") {
  shell.answer("boot", () => ({ settings: { ...fallbackSettings, ...settings }, version }));
}

async function start(): Promise<void> {
  await startSettingsPage(root);
  await flush();
}

function saved(): Settings[] {
  return shell.calls.filter((c) => c.cmd === "save_settings").map((c) => (c.args as { settings: Settings }).settings);
}

function rowOf(label: string): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(".row")].find(
    (r) => r.querySelector(".label")?.textContent === label,
  );
  if (!found) throw new Error(`no row ${label}`);
  return found;
}

function button(text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find((b) => b.textContent === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
  shell = new FakeShell();
  setShellPort(shell);
  document.body.innerHTML = '<div id="settings-root"><p>Loading…</p></div>';
  root = document.getElementById("settings-root")!;
});

afterEach(() => {
  consoleError.mockRestore();
});

describe("settings page", () => {
  it("draws the heading and sections in order once boot has answered", async () => {
    bootWith({}, "1.0.2");
    shell.answer("donate_url", () => "https://orvane.app/donate");
    await start();
    expect(root.querySelector("h1")?.textContent).toBe("Orvane1.0.2");
    expect([...root.querySelectorAll("h2")].map((h) => h.textContent)).toEqual([
      "General",
      "AI 연결",
      "업데이트",
      "후원",
    ]);
    expect(root.lastElementChild?.textContent).toContain(`새 버전 확인(${SITE_HOST})에만 가요.`);
    expect(rowOf("지금 버전 1.0.2")).toBeTruthy();
    button("후원하기").click();
    button("다시 설정…").click();
    expect(shell.calls.map((c) => c.cmd)).toEqual(expect.arrayContaining(["open_donate_page", "open_setup_window"]));
  });

  it.each([null, ""])("shows no support section when the donation page is %j", async (page) => {
    shell.answer("donate_url", () => page);
    await start();
    expect(root.textContent).not.toContain("후원");
  });

  it("clamps the auto-close field, shows the stored number and saves the whole record", async () => {
    bootWith({ autoCloseInterval: 29.6, model: "claude-haiku-4-5" });
    await start();
    const field = rowOf("Auto-close").querySelector("input")!;
    expect(field.value).toBe("30");
    const cases: [string, string, number][] = [
      ["0", "15", 15],
      ["", "15", 15],
      ["200", "120", 120],
      ["3", "5", 5],
      ["-4", "5", 5],
      ["7.5", "7.5", 7.5],
    ];
    for (const [typed, shown, stored] of cases) {
      field.value = typed;
      field.dispatchEvent(new Event("change"));
      expect(field.value).toBe(shown);
      expect(saved().at(-1)).toEqual({
        ...fallbackSettings,
        model: "claude-haiku-4-5",
        autoCloseInterval: stored,
      });
    }
  });

  it("adds an unknown model last, selected, and saves the picked one", async () => {
    bootWith({ model: "claude-by-hand" });
    await start();
    const select = rowOf("Claude model").querySelector("select")!;
    expect([...select.options].map((o) => o.textContent)).toEqual([
      "Claude Opus 5",
      "Claude Sonnet 5",
      "Claude Haiku 4.5",
      "claude-by-hand",
    ]);
    expect(select.value).toBe("claude-by-hand");
    select.value = "claude-sonnet-5";
    select.dispatchEvent(new Event("change"));
    expect(saved().at(-1)?.model).toBe("claude-sonnet-5");
  });

  it("saves the display choice and the start-at-log-on switch", async () => {
    bootWith({ screen: "cursor" });
    await start();
    const screen = rowOf("Island lives on").querySelector("select")!;
    expect(screen.value).toBe("cursor");
    screen.value = "primary";
    screen.dispatchEvent(new Event("change"));
    expect(saved().at(-1)?.screen).toBe("primary");

    const autostart = rowOf("Launch at startup").querySelector<HTMLButtonElement>(".switch")!;
    expect(autostart.classList.contains("on")).toBe(false);
    autostart.click();
    expect(autostart.classList.contains("on")).toBe(true);
    expect(saved().at(-1)?.autostart).toBe(true);
    autostart.click();
    expect(saved().at(-1)?.autostart).toBe(false);
  });

  it.each([
    [false, false],
    [true, true],
    [undefined, true],
  ])("shows the automatic check switch for checkUpdates %j as on: %j", async (value, on) => {
    shell.answer("boot", () => ({
      settings: { ...fallbackSettings, checkUpdates: value },
      version: "1.0.2",
    }));
    await start();
    const toggle = rowOf("새 버전 자동 확인").querySelector<HTMLButtonElement>(".switch")!;
    expect(toggle.classList.contains("on")).toBe(on);
    toggle.click();
    expect(saved().at(-1)?.checkUpdates).toBe(!on);
  });

  it("saves what settings-changed brought in, without redrawing", async () => {
    bootWith({});
    await start();
    const toggle = rowOf("Launch at startup").querySelector<HTMLButtonElement>(".switch")!;
    shell.emit("settings-changed", { ...fallbackSettings, setupDone: true, autostart: true });
    expect(toggle.classList.contains("on")).toBe(false);
    rowOf("Island lives on").querySelector("select")!.dispatchEvent(new Event("change"));
    expect(saved().at(-1)).toEqual({ ...fallbackSettings, setupDone: true, autostart: true });
  });

  it("keeps the fallback record and an empty version when boot fails", async () => {
    shell.answer("boot", () => {
      throw new Error("down");
    });
    await start();
    expect(rowOf("지금 버전 ")).toBeTruthy();
    rowOf("Launch at startup").querySelector<HTMLButtonElement>(".switch")!.click();
    expect(saved()).toEqual([{ ...fallbackSettings, autostart: true }]);
  });
});

describe("update section", () => {
  const hint = () => rowOf("지금 버전 1.0.2").querySelector(".hint")!.textContent;
  const download = () => button("받기");

  beforeEach(() => bootWith({}));

  it("checks on request: a new version, then the newest, then a failure", async () => {
    await start();
    expect(download().hidden).toBe(true);
    let answer: () => unknown = () => ({ version: "1.0.3", url: "", notes: "" });
    let release: (value: unknown) => void = () => {};
    shell.answer("check_update", () => new Promise((resolve) => (release = resolve)).then(() => answer()));

    const check = button("지금 확인");
    check.click();
    expect(check.disabled).toBe(true);
    expect(hint()).toBe("확인하는 중…");
    release(null);
    await flush();
    expect(check.disabled).toBe(false);
    expect(hint()).toBe("새 버전 1.0.3이 나왔어요.");
    expect(download().hidden).toBe(false);
    download().click();
    expect(shell.calls.at(-1)?.cmd).toBe("open_update");

    answer = () => {
      throw new Error("HTTP 503 Service Unavailable");
    };
    check.click();
    release(null);
    await flush();
    expect(hint()).toBe("확인하지 못했어요. 인터넷 연결을 확인해 주세요.");
    expect(download().hidden).toBe(false);
    expect(check.disabled).toBe(false);

    answer = () => null;
    check.click();
    release(null);
    await flush();
    expect(hint()).toBe("최신 버전이에요.");
    expect(download().hidden).toBe(true);
  });

  it("shows a release known at start and one announced later", async () => {
    shell.answer("update_info", () => ({ version: "1.0.3", url: "", notes: "" }));
    await start();
    expect(hint()).toBe("새 버전 1.0.3이 나왔어요.");
    shell.emit("update-available", { version: "1.0.4", url: "https://a", notes: "" });
    expect(hint()).toBe("새 버전 1.0.4이 나왔어요.");
    expect(download().hidden).toBe(false);
  });

  it("leaves the row as it is when no release is known", async () => {
    await start();
    expect(hint()).toBe("");
    expect(download().hidden).toBe(true);
  });
});
