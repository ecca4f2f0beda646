import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fallbackSettings, setShellPort } from "../../src/bridge/page-bridge";
import { cardButtons, connectionLabel, copilotNote, setupAis, statusLine } from "../../src/setup/setup-ais";
import { drawFrame } from "../../src/setup/setup-bot";
import { startSetupPage } from "../../src/setup/setup-page";
import { BotEngine } from "../../src/bot/engine";
import type { Wizard } from "../../src/setup/wizard";
import { FakeShell } from "../fake-shell";

let shell: FakeShell;
let root: HTMLElement;

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const ai = (id: string) => setupAis.find((a) => a.id === id)!;

function bootWith(connections: Record<string, string>) {
  shell.answer("boot", () => ({ settings: { ...fallbackSettings, connections }, version: "1.0.2" }));
}

function button(text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find((b) => b.textContent === text);
  if (!found) throw new Error(`no button ${text} in: ${root.textContent}`);
  return found;
}

const buttonTexts = () => [...root.querySelectorAll(".card button")].map((b) => b.textContent);
const commands = () => shell.calls.map((c) => c.cmd);
const title = () => root.querySelector("h1")?.textContent;
const statusText = () => root.querySelector(".status")?.textContent ?? null;

async function start(): Promise<Wizard> {
  const wizard = await startSetupPage(root);
  await flush();
  return wizard;
}

async function click(text: string): Promise<void> {
  button(text).click();
  for (let i = 0; i < 5; i++) await flush();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  shell = new FakeShell();
  setShellPort(shell);
  document.body.innerHTML = '<div id="setup-root"></div>';
  root = document.getElementById("setup-root")!;
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("the AIs' cards", () => {
  it("offer the buttons of each status; Cursor never offers the web", () => {
    const texts = (status: Parameters<typeof cardButtons>[0], id: string) =>
      cardButtons(status, ai(id)).map((b) => (b.primary ? `*${b.text}` : b.text));
    expect(texts("idle", "claude")).toEqual(["*연결하기", "요금제 없이 웹으로 쓰기"]);
    expect(texts("idle", "cursor")).toEqual(["*연결하기"]);
    expect(texts("login", "copilot")).toEqual(["*로그인 끝났어요", "로그인 창 다시 열기", "요금제 없이 웹으로 쓰기"]);
    expect(texts("login", "cursor")).toEqual(["*로그인 끝났어요", "로그인 창 다시 열기"]);
    expect(texts("error", "chatgpt")).toEqual(["*다시 확인", "처음부터 다시", "요금제 없이 웹으로 쓰기"]);
    expect(texts("error", "cursor")).toEqual(["*다시 확인", "처음부터 다시"]);
    expect(texts("installing", "claude")).toEqual([]);
    expect(texts("testing", "claude")).toEqual([]);
    expect(texts("ok", "claude")).toEqual(["*다음"]);
    expect(texts("web", "copilot")).toEqual(["*다음"]);
  });

  it("show a status line per status", () => {
    expect(statusLine("idle", ai("claude"))).toBeNull();
    expect(statusLine("installing", ai("chatgpt"))).toEqual({
      text: "ChatGPT 공식 프로그램을 설치하고 있어요. 1~3분 걸릴 수 있어요.",
      spinner: true,
      tone: "neutral",
    });
    expect(statusLine("ok", ai("cursor"))?.text).toBe("Cursor 연결 완료! 이제 Orvane 안에서 바로 대화할 수 있어요.");
    expect(statusLine("web", ai("claude"))?.tone).toBe("success");
    expect(statusLine("error", ai("claude"), "a\nb")).toEqual({
      text: "a\nb",
      spinner: false,
      tone: "error",
    });
    expect(["app", "web", "off", undefined].map(connectionLabel)).toEqual([
      "Orvane 안에서 대화",
      "웹으로 사용",
      "사용 안 함",
      "사용 안 함",
    ]);
  });
});

describe("Copilot's install note", () => {
  it("names winget on Windows and the npm install into ~/.local on Linux", () => {
    const windows =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0.5005.177";
    const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0.5005.177";
    expect(copilotNote(windows)).toBe("설치할 때 winget과 GitHub의 이용 약관에 동의하게 돼요.");
    expect(copilotNote(linux)).toBe("npm으로 ~/.local에 설치해요. 설치할 때 GitHub의 이용 약관에 동의하게 돼요.");
    // The card shows the note of the system the page runs on (jsdom's is not Windows).
    expect(ai("copilot").note).toBe(copilotNote(linux));
  });
});

describe("the setup wizard", () => {
  it("walks from the introduction through the four AIs to the summary", async () => {
    await start();
    expect(title()).toBe("Orvane 시작하기");
    expect(root.querySelector(".subtitle")?.textContent).toBe("AI 계정을 연결해요");
    expect(root.querySelectorAll(".intro-mark")).toHaveLength(4);
    expect(button("이전").disabled).toBe(true);
    expect(root.querySelectorAll(".steps span")).toHaveLength(6);
    expect(root.querySelectorAll(".steps span.lit")).toHaveLength(1);

    await click("시작하기");
    expect(title()).toBe("Claude 연결");
    expect(root.querySelector(".subtitle")?.textContent).toBe("1 / 4");
    expect(root.querySelector(".note")?.textContent).toBe("Claude가 앱으로 연결되면 검색 pill도 같이 켜져요.");
    await click("이 AI는 건너뛰기");
    expect(title()).toBe("ChatGPT 연결");
    expect(root.querySelector(".subtitle")?.textContent).toBe("2 / 4");
    expect(root.querySelectorAll(".steps span.lit")).toHaveLength(3);
    await click("이 AI는 건너뛰기");
    expect(title()).toBe("Cursor 연결");
    expect(buttonTexts()).toEqual(["연결하기"]);
    await click("이전");
    expect(title()).toBe("ChatGPT 연결");
    await click("이 AI는 건너뛰기");
    await click("이 AI는 건너뛰기");
    await click("이 AI는 건너뛰기");
    expect(title()).toBe("모두 끝났어요");
    expect(root.querySelector(".subtitle")?.textContent).toBe("언제든 다시 바꿀 수 있어요");
    expect(root.querySelector(".donate")).toBeNull();
    const rows = [...root.querySelectorAll(".summary-row")].map((r) => r.textContent);
    expect(rows).toEqual(["Claude사용 안 함", "ChatGPT사용 안 함", "Cursor사용 안 함", "Copilot사용 안 함"]);
  });

  it("connects an installed, logged-in AI without a login window", async () => {
    shell.answer("setup_installed", () => true);
    const wizard = await start();
    await click("시작하기");
    await click("연결하기");
    expect(commands()).toEqual(["boot", "donate_url", "setup_installed", "setup_test"]);
    expect(shell.calls.at(-1)?.args).toEqual({ ai: "claude" });
    expect(statusText()).toBe("Claude 연결 완료! 이제 Orvane 안에서 바로 대화할 수 있어요.");
    expect(root.querySelector(".status")?.classList.contains("success")).toBe(true);
    expect(() => button("이 AI는 건너뛰기")).toThrow();
    expect(wizard.connections).toEqual({ claude: "app" });
    await click("다음");
    expect(title()).toBe("ChatGPT 연결");
  });

  it("installs when the check fails, then opens the login and tests after it", async () => {
    shell.answer("setup_installed", () => {
      throw "no bridge";
    });
    let installed: () => void = () => {};
    shell.answer("setup_install", () => new Promise<null>((resolve) => (installed = () => resolve(null))));
    const wizard = await start();
    wizard.goToStep(2);
    button("연결하기").click();
    await flush();
    await flush();
    // While it installs: a spinner, no actions, back and skip disabled.
    expect(statusText()).toBe("ChatGPT 공식 프로그램을 설치하고 있어요. 1~3분 걸릴 수 있어요.");
    expect(root.querySelector(".spinner")).not.toBeNull();
    expect(buttonTexts()).toEqual([]);
    expect(button("이전").disabled).toBe(true);
    expect(button("이 AI는 건너뛰기").disabled).toBe(true);
    installed();
    for (let i = 0; i < 5; i++) await flush();
    expect(commands().slice(2)).toEqual(["setup_installed", "setup_install", "setup_login"]);
    expect(statusText()).toBe("새로 열린 창에서 로그인을 마친 뒤, 아래 [로그인 끝났어요]를 눌러 주세요.");
    expect(buttonTexts()).toEqual(["로그인 끝났어요", "로그인 창 다시 열기", "요금제 없이 웹으로 쓰기"]);

    // The test fails: the AI shows the back end's text, line breaks kept.
    shell.answer("setup_test", () => {
      throw "Error:  ChatGPT(Codex)에 로그인되어 있지 않아요.\n터미널에서 codex login";
    });
    await click("로그인 끝났어요");
    expect(wizard.statusOf("chatgpt")).toBe("error");
    expect(statusText()).toBe("ChatGPT(Codex)에 로그인되어 있지 않아요.\n터미널에서 codex login");
    expect(root.querySelector(".status")?.classList.contains("error")).toBe(true);
    expect(buttonTexts()).toEqual(["다시 확인", "처음부터 다시", "요금제 없이 웹으로 쓰기"]);

    shell.answer("setup_test", () => null);
    await click("다시 확인");
    expect(wizard.statusOf("chatgpt")).toBe("ok");
    expect(wizard.connections.chatgpt).toBe("app");
    expect(commands().filter((c) => c === "setup_login")).toHaveLength(1);
  });

  it("opens the login when the installed AI's test fails, and shows a login failure", async () => {
    shell.answer("setup_installed", () => true);
    shell.answer("setup_test", () => {
      throw "not logged in";
    });
    const wizard = await start();
    wizard.goToStep(4);
    await click("연결하기");
    expect(commands().slice(2)).toEqual(["setup_installed", "setup_test", "setup_login"]);
    expect(wizard.statusOf("copilot")).toBe("login");

    shell.answer("setup_login", () => {
      throw "로그인 창을 열지 못했어요: no terminal";
    });
    await click("로그인 창 다시 열기");
    expect(statusText()).toBe("로그인 창을 열지 못했어요: no terminal");
  });

  it("runs one action at a time", async () => {
    let answer: (value: boolean) => void = () => {};
    shell.answer("setup_installed", () => new Promise<boolean>((resolve) => (answer = resolve)));
    const wizard = await start();
    wizard.goToStep(1);
    const first = wizard.connectAi("claude");
    await wizard.connectAi("claude");
    await wizard.checkAi("claude");
    await wizard.reopenLogin("claude");
    expect(commands().filter((c) => c.startsWith("setup_"))).toEqual(["setup_installed"]);
    answer(true);
    await first;
    expect(wizard.busy).toBe(false);
    expect(wizard.statusOf("claude")).toBe("ok");
  });

  it("uses the web for an AI and opens its web chat", async () => {
    const wizard = await start();
    wizard.goToStep(1);
    await click("요금제 없이 웹으로 쓰기");
    expect(shell.calls.at(-1)).toEqual({ cmd: "open_web_chat", args: { provider: "claude" } });
    expect(wizard.connections.claude).toBe("web");
    expect(statusText()).toBe(
      "웹으로 쓰기로 했어요. 방금 열린 창에서 로그인해 두면, 다음부터 pill을 누를 때 바로 열려요.",
    );
    expect(buttonTexts()).toEqual(["다음"]);
  });

  it("outside the shell shows the strict calls' failure as the AI's error", async () => {
    setShellPort(new FakeShell(false));
    const wizard = await start();
    wizard.goToStep(3);
    await click("연결하기");
    expect(statusText()).toBe("not running inside Orvane");
  });

  it("finishes untouched with every AI off, then shows the introduction with the statuses kept", async () => {
    bootWith({ claude: "app", chatgpt: "web", cursor: "weird" });
    shell.answer("donate_url", () => "https://orvane.app/donate");
    const wizard = await start();
    expect(wizard.statusOf("claude")).toBe("ok");
    expect(wizard.statusOf("chatgpt")).toBe("web");
    expect(wizard.statusOf("cursor")).toBe("idle");
    shell.emit("settings-changed", {
      ...fallbackSettings,
      connections: { copilot: "web", extra: "app" },
    });
    expect(wizard.statusOf("copilot")).toBe("idle");

    wizard.goToStep(5);
    expect(root.querySelector(".donate")?.textContent).toBe(
      "계속 쓸 만하다 싶으면 후원으로 다음 업데이트에 힘을 보태 주세요.",
    );
    await click("후원");
    expect(commands().at(-1)).toBe("open_donate_page");
    const modes = [...root.querySelectorAll(".summary-row .mode")];
    expect(modes.map((m) => m.textContent)).toEqual(["Orvane 안에서 대화", "웹으로 사용", "weird", "웹으로 사용"]);
    expect(modes[0].classList.contains("app")).toBe(true);

    await click("Orvane 시작하기");
    expect(shell.calls.at(-1)).toEqual({
      cmd: "finish_setup",
      args: {
        connections: { claude: "app", chatgpt: "web", cursor: "weird", copilot: "web", extra: "app" },
      },
    });
    expect(title()).toBe("Orvane 시작하기");
    wizard.goToStep(1);
    expect(statusText()).toBe("Claude 연결 완료! 이제 Orvane 안에서 바로 대화할 수 있어요.");
  });

  it("sends all four off when nothing was touched", async () => {
    const wizard = await start();
    wizard.goToStep(5);
    await click("Orvane 시작하기");
    expect(shell.calls.at(-1)).toEqual({
      cmd: "finish_setup",
      args: { connections: { claude: "off", chatgpt: "off", cursor: "off", copilot: "off" } },
    });
  });
});

describe("the bot in the top line", () => {
  it("advances at most 0.05 s a frame and draws at twice the 56 px space", () => {
    const calls: unknown[][] = [];
    const gradient = { addColorStop: () => {} };
    const record =
      (name: string | symbol) =>
      (...args: unknown[]) => {
        calls.push([name, ...args]);
        return gradient;
      };
    const context = new Proxy({}, { get: (_, name) => record(name) });
    vi.mocked(HTMLCanvasElement.prototype.getContext).mockReturnValue(context as CanvasRenderingContext2D);
    const engine = new BotEngine();
    drawFrame({ canvas: document.createElement("canvas"), engine }, 0.5);
    expect(engine.t).toBeCloseTo(0.05);
    expect(calls).toContainEqual(["setTransform", 2, 0, 0, 2, 0, 0]);
    expect(calls.filter((c) => c[0] === "fill").length).toBeGreaterThanOrEqual(5);
  });
});
