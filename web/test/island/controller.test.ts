import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Settings } from "../../src/bridge/page-bridge";
import type { IslandController } from "../../src/island/controller";
import { countdownWidth } from "../../src/island/island-frame";
import type { IslandStore } from "../../src/island/island-state";
import type { IslandView, IslandViews } from "../../src/island/view-context";
import { FakeShell } from "../fake-shell";
import { stubCanvas } from "./fake-canvas";
import type { FakeClock } from "./fake-clock";
import { startTestIsland } from "./start-test-island";

let shell: FakeShell;
let clock: FakeClock;
let store: IslandStore;
let island: IslandController;
let chatFocus: ReturnType<typeof vi.fn<() => void>>;
let listened: string[];
let pageListeners: AbortController;

// Two views stand in for the real ones: what the controller does with them.
function fakeViews(): IslandViews {
  const view = (name: string, focus?: () => void): IslandView => ({
    element: Object.assign(document.createElement("div"), { className: `view ${name}` }),
    sync: vi.fn(),
    focus,
  });
  chatFocus = vi.fn<() => void>();
  return { header: view("header"), views: { overview: view("overview"), prompt: view("prompt", chatFocus) } };
}

async function start(settings: Partial<Settings> = {}) {
  shell = new FakeShell();
  listened = [];
  const listen = shell.listen.bind(shell);
  shell.listen = (event, handler) => {
    listened.push(event);
    return listen(event, handler);
  };
  pageListeners?.abort();
  ({
    clock,
    store,
    island,
    listeners: pageListeners,
  } = await startTestIsland(shell, settings, {
    buildViews: () => fakeViews(),
  }));
}

const sent = (cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const cmds = () => shell.calls.map((c) => c.cmd);
const pointer = (x: number, y: number) => shell.emit("cursor", { x, y });
const away = () => pointer(100, 300);
const el = (id: string) => document.getElementById(id)!;
const press = (id = "island", x = 360, y = 16) =>
  el(id).dispatchEvent(new MouseEvent("mousedown", { bubbles: true, clientX: x, clientY: y }));
const px = (value: string) => Number.parseFloat(value);

/** Start-up, the greeting over with the pointer far away: the pill. */
async function startAsPill(settings: Partial<Settings> = {}) {
  await start(settings);
  away();
  clock.advance(5000);
  expect(island.fsm.state).toBe("petit");
}

beforeEach(() => {
  stubCanvas();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("start-up", () => {
  it("builds the page, reports 184 x 0 at 268, boots, and subscribes in order", async () => {
    await start();
    // What the page needs and where: the wake strip beside the island; the
    // clip holds what the island's shape cuts off, the views and their header
    // sit in the content.
    const holders = {
      "wake-strip": "root",
      island: "root",
      "island-clip": "island",
      "bot-glow": "island",
      "bot-canvas": "island",
      "mini-grid": "island",
      "swap-canvas": "island",
      countdown: "island",
      "greeting-canvas": "island-clip",
      "upload-layer": "island-clip",
      content: "island-clip",
      views: "content",
    };
    for (const [id, holder] of Object.entries(holders)) expect([id, el(id).parentElement?.id]).toEqual([id, holder]);
    expect(el("content").firstElementChild!.className).toBe("view header");
    expect([...el("views").children].map((c) => c.className)).toEqual(["view overview", "view prompt"]);
    expect(cmds().slice(0, 2)).toEqual(["set_island_rect", "boot"]);
    expect(sent("set_island_rect")[0]).toEqual({ x: 268, y: 0, width: 184, height: 0 });
    expect(listened).toEqual(["file-drag", "cursor", "tray", "screen-changed", "outside-click", "settings-changed"]);
    expect(store.tasks.map((t) => t.name)).toEqual(["Claude", "ChatGPT", "Cursor", "검색", "Copilot"]);
    expect(island.fsm.state).toBe("greet");
  });

  it("takes the settings of boot, the auto-close delay among them", async () => {
    await start({ autoCloseInterval: 30, connections: { chatgpt: "off" } });
    expect(island.fsm.homeToPetitDelay).toBe(30);
    expect(store.tasks.map((t) => t.id)).not.toContain("chat_chatgpt");
  });
});

describe("the greeting", () => {
  it("greets for 3.6 s, then rests as the pill without folding the window", async () => {
    await start();
    away();
    clock.advance(100);
    expect([store.mode, store.view, el("greeting-canvas").classList.contains("on")]).toEqual([
      "expanded",
      "greeting",
      true,
    ]);
    clock.advance(3500 - 100);
    expect(island.fsm.state).toBe("greet");
    clock.advance(200);
    expect([island.fsm.state, store.mode, store.view]).toEqual(["petit", "compact", "overview"]);
    clock.advance(2000);
    expect([px(el("island").style.width), px(el("island").style.height)]).toEqual([288, 32]);
    expect(sent("set_island_rect").at(-1)).toMatchObject({ y: 0 });
    const last = sent("set_island_rect").at(-1) as { x: number; width: number; height: number };
    expect(Math.abs(last.width - 288)).toBeLessThanOrEqual(0.5);
    expect(Math.abs(last.x - 216)).toBeLessThanOrEqual(0.25);
    expect(sent("set_collapsed")).toEqual([]);
  });

  it("a pointer entering at 1 s holds it until 11 s; leaving at 5 s ends it at once", async () => {
    await start();
    away();
    clock.advanceTo(1000);
    pointer(360, 60);
    clock.advanceTo(10990);
    expect(island.fsm.state).toBe("greet");
    clock.advanceTo(11010);
    expect(island.fsm.state).toBe("petit");

    await start();
    away();
    clock.advanceTo(1000);
    pointer(360, 60);
    clock.advanceTo(5000);
    expect(island.fsm.state).toBe("greet");
    away();
    expect(island.fsm.state).toBe("petit");
  });
});

describe("the pill and the panel", () => {
  it("hovering the pill does not open it; a press does, and the panel reports 640 wide", async () => {
    await startAsPill();
    pointer(360, 20);
    clock.advance(1000);
    expect(store.mode).toBe("compact");
    press();
    expect([island.fsm.state, store.mode, store.view]).toEqual(["home", "expanded", "overview"]);
    clock.advance(1500);
    const last = sent("set_island_rect").at(-1) as { x: number; width: number; height: number };
    expect(Math.abs(last.x - 40)).toBeLessThanOrEqual(0.25);
    expect(Math.abs(last.width - 640)).toBeLessThanOrEqual(0.5);
    expect(Math.abs(last.height - 160)).toBeLessThanOrEqual(0.5);
    expect(el("content").classList.contains("on")).toBe(true);
    expect(el("views").querySelector(".overview")!.classList.contains("on")).toBe(true);
  });

  it("folds back autoCloseInterval after the pointer left, the bar shrinking over the last 9 s", async () => {
    await startAsPill();
    pointer(360, 20);
    press();
    clock.advance(1000);
    const leftAt = clock.now();
    away();
    const bar = () => px(el("countdown").style.width);
    clock.advanceTo(leftAt + 5900);
    expect(bar()).toBe(0);
    // The bar starts at once, however the island rested before.
    clock.advanceTo(leftAt + 6040);
    expect(bar()).toBeGreaterThan(158);
    clock.advanceTo(leftAt + 10500);
    expect(bar()).toBeCloseTo((4.5 / 9) * 160, 0);
    clock.advanceTo(leftAt + 14990);
    expect(island.fsm.state).toBe("home");
    clock.advanceTo(leftAt + 15010);
    expect(island.fsm.state).toBe("petit");
    clock.advance(100);
    expect(bar()).toBe(0);
  });

  it("the bar's width: the last min(10, 0.6 x delay) seconds, from 160 px", () => {
    expect(countdownWidth(10, 30)).toBe(0);
    expect(countdownWidth(9.99, 30)).toBeCloseTo(159.84, 2);
    expect(countdownWidth(5, 30)).toBe(80);
    expect(countdownWidth(3, 5)).toBe(0);
    expect(countdownWidth(1.5, 5)).toBe(80);
    expect(countdownWidth(-1, 5)).toBe(0);
  });

  it('the tray\'s "open" expands the pill and starts the auto-close at once, with no bar', async () => {
    await startAsPill();
    shell.emit("tray", "open");
    expect([island.fsm.state, store.view]).toEqual(["home", "overview"]);
    clock.advance(14000);
    expect(px(el("countdown").style.width)).toBe(0);
    clock.advance(1010);
    expect(island.fsm.state).toBe("petit");
  });

  it('"open" while open cancels the countdown until the pointer enters and leaves again', async () => {
    await startAsPill();
    pointer(360, 20);
    press();
    away();
    clock.advance(5000);
    shell.emit("tray", "open");
    clock.advance(30000);
    expect(island.fsm.state).toBe("home");
    pointer(360, 60);
    away();
    clock.advance(15010);
    expect(island.fsm.state).toBe("petit");
  });

  it("outside clicks and blurs fold the panel only in home and not while a drag holds it", async () => {
    await start();
    away();
    clock.advance(1000);
    shell.emit("outside-click", null);
    shell.focus(false);
    expect(island.fsm.state).toBe("greet");
    clock.advance(4000);
    shell.emit("outside-click", null);
    expect(island.fsm.state).toBe("petit");

    press();
    store.fileDragOver = true;
    clock.advance(1000);
    shell.emit("outside-click", null);
    shell.focus(false);
    expect(island.fsm.state).toBe("home");
    store.fileDragOver = false;
    shell.emit("outside-click", null);
    expect(island.fsm.state).toBe("petit");

    press();
    clock.advance(1000);
    shell.focus(false);
    expect(island.fsm.state).toBe("petit");
  });

  it("ignores the blur within 500 ms of the page's own focus release", async () => {
    await startAsPill();
    press();
    island.setView("prompt");
    clock.advance(200);
    expect(sent("focus_window").at(-1)).toEqual({ focused: true });
    island.setView("overview");
    clock.advance(20);
    expect(sent("focus_window").at(-1)).toEqual({ focused: false });
    clock.advance(400);
    shell.focus(false);
    expect(island.fsm.state).toBe("home");
    clock.advance(100);
    shell.focus(false);
    expect(island.fsm.state).toBe("petit");
  });

  it("Escape folds the panel; every fold releases the focus", async () => {
    await startAsPill();
    press();
    clock.advance(100);
    const releases = sent("focus_window").length;
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(island.fsm.state).toBe("petit");
    expect(sent("focus_window").slice(releases)).toEqual([{ focused: false }]);
  });

  it("re-opens onto the chat it folded from, with the keyboard focus in its input", async () => {
    await startAsPill();
    press();
    island.setView("prompt");
    clock.advance(200);
    expect(chatFocus).toHaveBeenCalledTimes(1);
    island.collapse();
    clock.advance(1000);
    press();
    clock.advance(200);
    expect(store.view).toBe("prompt");
    expect(sent("focus_window").at(-1)).toEqual({ focused: true });
    expect(chatFocus).toHaveBeenCalledTimes(2);

    // The tray's "open" drops the remembered chat.
    island.collapse();
    shell.emit("tray", "open");
    expect(store.view).toBe("overview");
  });

  it("grows the chat with its entries and files, never past the window", async () => {
    await startAsPill();
    press();
    store.chatHistory = [
      { id: 1, role: "user", content: "a" },
      { id: 2, role: "assistant", content: "b" },
    ];
    store.attachments = [{ id: 1, name: "f", source: "/f", path: "/f" }];
    island.setView("prompt");
    clock.advance(1500);
    expect(px(el("island").style.height)).toBe(320);
    // Back to the overview: equal table heights, so a spring and not the curve.
    island.setView("overview");
    expect(island.height.mode).toBe("spring");
  });
});

describe("pause and the wake strip", () => {
  it("shrinks in 340 ms and folds the window at 420 ms", async () => {
    await startAsPill();
    const pausedAt = clock.now();
    shell.emit("tray", "pause");
    expect(sent("set_paused")).toEqual([{ paused: true }]);
    expect(store.mode).toBe("hidden");
    clock.advanceTo(pausedAt + 330);
    expect(px(el("island").style.height)).toBeGreaterThan(0);
    // The first frame at or after 340 ms finds the curve at its end.
    clock.advanceTo(pausedAt + 340 + clock.refresh);
    expect([px(el("island").style.width), px(el("island").style.height)]).toEqual([184, 0]);
    clock.advanceTo(pausedAt + 419);
    expect(sent("set_collapsed")).toEqual([]);
    clock.advance(1);
    expect(sent("set_collapsed")).toEqual([{ collapsed: true }]);
  });

  it("pausing and resuming within 420 ms sends neither fold", async () => {
    await startAsPill();
    shell.emit("tray", "pause");
    clock.advance(300);
    shell.emit("tray", "pause");
    clock.advance(2000);
    expect(sent("set_collapsed")).toEqual([]);
    expect(sent("set_paused")).toEqual([{ paused: true }, { paused: false }]);
    expect(store.mode).toBe("compact");
  });

  it("the strip wakes a paused island as the pill, unfolding the window before it grows", async () => {
    await startAsPill();
    shell.emit("tray", "pause");
    clock.advance(1000);
    const before = shell.calls.length;
    el("wake-strip").dispatchEvent(new MouseEvent("mouseenter"));
    expect([island.fsm.state, store.paused]).toEqual(["petit", true]);
    expect(shell.calls[before]).toEqual({ cmd: "set_collapsed", args: { collapsed: false } });
    clock.advance(3000);
    expect(shell.calls.slice(before + 1).every((c) => c.cmd === "set_island_rect")).toBe(true);
    expect(px(el("island").style.width)).toBe(288);
  });

  it("the tray's pause a second time ends the pause with the pill", async () => {
    await startAsPill();
    shell.emit("tray", "pause");
    clock.advance(1000);
    shell.emit("tray", "pause");
    expect([island.fsm.state, store.paused]).toEqual(["petit", false]);
    expect(sent("set_collapsed").at(-1)).toEqual({ collapsed: false });
  });
});

describe("the frame loop", () => {
  it("runs every refresh while the shape moves, at rest only the frames that draw the bots' drift, none while hidden", async () => {
    const canvas = stubCanvas();
    await startAsPill();
    clock.advance(3000); // the pill's springs settle
    // Over `ms`, refresh by refresh: the frames run (at a refresh, or at the
    // end of a rest), those that drew a bot, and how far the bot's time moved
    // against the page's between the first frame and the last.
    const steps = vi.spyOn(island.bot, "frame");
    const framesIn = (ms: number) => {
      let [frames, drawing] = [0, 0];
      const marks: [number, number][] = [];
      const start = clock.now();
      for (let k = 1; k * clock.refresh <= ms; k++) {
        const [before, arcs] = [steps.mock.calls.length, canvas.arcs()];
        clock.advanceTo(start + k * clock.refresh + 0.01);
        if (steps.mock.calls.length === before) continue;
        frames += steps.mock.calls.length - before;
        if (canvas.arcs() > arcs) drawing++;
        marks.push([clock.now() / 1000, island.bot.engine.t]);
      }
      const [first, last] = [marks[0] ?? [0, 0], marks.at(-1) ?? [0, 0]];
      // A frame at a rest's end runs before the refresh it was counted at.
      return { frames, drawing, lag: last[0] - first[0] - (last[1] - first[1]) };
    };
    const pill = framesIn(3000);
    // The bots breathe, turn and blink: a few frames a second, each drawing,
    // and the rests between them count in full, so the bots keep the page's time.
    expect(pill.frames).toBeGreaterThan(6);
    expect(pill.frames).toBeLessThan(3 * 10);
    expect(pill.drawing).toBeGreaterThanOrEqual(pill.frames - 1);
    expect(Math.abs(pill.lag)).toBeLessThan(clock.refresh / 1000 + 0.005);

    // A report during a rest ends it: the next refresh has its frame.
    const frames = clock.frames;
    pointer(360, 20);
    clock.advance(clock.refresh + 0.01);
    expect(clock.frames).toBe(frames + 1);
    press();
    expect(framesIn(500).frames).toBeGreaterThanOrEqual(29); // the panel grows
    clock.advance(2000);
    const panel = framesIn(3000);
    expect(panel.frames).toBeGreaterThan(6);
    expect(panel.frames).toBeLessThan(3 * 12);
    expect(panel.drawing).toBeGreaterThanOrEqual(panel.frames - 1);
    expect(Math.abs(panel.lag)).toBeLessThan(clock.refresh / 1000 + 0.005);

    shell.emit("tray", "pause");
    clock.advance(1000);
    expect(framesIn(2000).frames).toBe(0);
    expect(island.running).toBe(false);
  });

  it("sends the rectangle only when it moved by more than half a pixel", async () => {
    await startAsPill();
    clock.advance(3000);
    const rects = sent("set_island_rect") as { x: number; width: number; height: number }[];
    for (let i = 1; i < rects.length; i++) {
      const [a, b] = [rects[i - 1], rects[i]];
      const moved = Math.max(Math.abs(a.x - b.x), Math.abs(a.width - b.width), Math.abs(a.height - b.height));
      expect(moved).toBeGreaterThan(0.5);
    }
    const count = rects.length;
    clock.advance(2000);
    expect(sent("set_island_rect").length).toBe(count);
  });
});

describe("the bot", () => {
  it("sizes its canvas to ceil(2.8 d) at the device pixel ratio and hides it while hidden", async () => {
    const ratio = window.devicePixelRatio;
    window.devicePixelRatio = 1.5;
    await startAsPill();
    clock.advance(3000);
    const canvas = el("bot-canvas") as HTMLCanvasElement;
    expect([canvas.style.width, canvas.width]).toEqual(["56px", 84]);
    expect(canvas.style.opacity).toBe("1");
    shell.emit("tray", "pause");
    clock.advance(2000);
    expect(canvas.style.opacity).toBe("0");
    window.devicePixelRatio = ratio;
  });

  it("three presses on the bot within 1.4 s scatter its balls", async () => {
    await startAsPill();
    press();
    clock.advance(1500);
    // The overview's bot: centre (68, 101) in an island whose left edge is at 40.
    const box = { left: 40, top: 0 };
    vi.spyOn(el("island"), "getBoundingClientRect").mockReturnValue(box as DOMRect);
    press("island", 40 + 68, 101);
    press("island", 40 + 68 + 20, 101);
    expect(island.bot.engine.scatterAt).toBe(-Infinity);
    press("island", 40 + 68, 101 + 20);
    expect(island.bot.engine.scatterAt).toBe(island.bot.engine.t);
    press("island", 40 + 68 + 49, 101); // outside the circle of radius 58 / 1.2: no click
    expect(island.bot.engine.clicks).toEqual([]);
  });

  it("a press on a mini swaps partners, and the pick tints the bot until the island hides", async () => {
    await startAsPill();
    clock.advance(3000);
    const copilot = document.querySelector<HTMLElement>('#mini-grid [data-task="chat_copilot"]')!;
    copilot.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect([store.focusId, store.mode, island.swap.running]).toEqual(["chat_copilot", "compact", true]);
    expect(store.partnerPickedAt).toBe(clock.now());
    expect(el("bot-canvas").style.opacity).toBe("1");
    clock.advance(20);
    expect(el("bot-canvas").style.opacity).toBe("0");
    // Claude took Copilot's slot.
    const claude = document.querySelector<HTMLElement>('#mini-grid [data-task="integration_claude"]')!;
    expect([claude.style.left, claude.style.top, claude.style.visibility]).toEqual(["10px", "10px", "hidden"]);
    clock.advance(500);
    expect(island.swap.running).toBe(false);
    expect(claude.style.visibility).toBe("");
    expect(island.pickedThisOpening).toBe(true);
    shell.emit("tray", "pause");
    expect(island.pickedThisOpening).toBe(false);
  });

  it("a mini whose partner is connected as web opens its web chat and changes nothing", async () => {
    await startAsPill({ connections: { copilot: "web" } });
    document
      .querySelector('#mini-grid [data-task="chat_copilot"]')!
      .dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(sent("open_web_chat")).toEqual([{ provider: "copilot" }]);
    expect([store.focusId, island.swap.running, store.mode]).toEqual(["integration_claude", false, "compact"]);
  });
});
