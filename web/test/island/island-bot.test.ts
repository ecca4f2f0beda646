import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IslandBot, type BotFrame } from "../../src/island/island-bot";
import { IslandStore } from "../../src/island/island-state";
import { RedrawGate } from "../../src/island/redraw-gate";
import { MiniGrid } from "../../src/island/scenes/mini-grid";
import { stubCanvas } from "./fake-canvas";

const frame = (over: Partial<BotFrame> = {}): BotFrame => ({
  cx: 40,
  cy: 16,
  diameter: 20,
  targetDiameter: 20,
  visible: true,
  glowVisible: false,
  state: "idle",
  tint: null,
  ...over,
});

// A frame whose picture is the one on show leaves the canvas alone, so an
// unchanged canvas gives the compositor nothing to do.
describe("drawing only what changed", () => {
  let canvas: { arcs: () => number };
  beforeEach(() => {
    canvas = stubCanvas();
  });

  it("redraws the island's bot only when its pose, size, visibility or palette moved", () => {
    const bot = new IslandBot();
    const steps: [string, number, Partial<BotFrame>, boolean][] = [
      ["the first frame", 0, {}, true],
      ["the same picture", 0, {}, false],
      ["time moved the pose", 0.03, {}, true],
      ["another size", 0, { diameter: 24 }, true],
      ["hidden: cleared once", 0, { diameter: 24, visible: false }, false],
      ["still hidden", 0, { diameter: 24, visible: false }, false],
      ["shown again", 0, { diameter: 24 }, true],
      ["a partner tint starts", 0, { diameter: 24, tint: "#22C55E" }, true],
    ];
    for (const [what, dt, over, draws] of steps) {
      const before = canvas.arcs();
      bot.frame(dt, frame(over));
      expect(canvas.arcs() > before, what).toBe(draws);
    }
  });

  it("redraws a mini only when its pose moved", () => {
    const store = new IslandStore();
    store.loadIntegrationTasks();
    const grid = new MiniGrid();
    grid.sync(store.tasks, store.focusId);
    grid.tick(0);
    const first = canvas.arcs();
    expect(first).toBeGreaterThan(0);
    grid.tick(0);
    expect(canvas.arcs()).toBe(first);
    grid.tick(0.03);
    expect(canvas.arcs()).toBeGreaterThan(first);
  });
});

describe("redrawing what shows", () => {
  it("holds a change too small to see until the frame redraws some canvas anyway", () => {
    const gate = new RedrawGate();
    const drawn: string[] = [];
    gate.offer(false, () => drawn.push("drift"));
    gate.close();
    expect(drawn).toEqual([]);
    gate.offer(false, () => drawn.push("drift"));
    gate.offer(true, () => drawn.push("blink"));
    gate.offer(false, () => drawn.push("other drift"));
    gate.close();
    expect(drawn).toEqual(["blink", "drift", "other drift"]);
  });

  it("draws the resting pill in a few of its frames, and a blink where the eyes move", () => {
    const canvas = stubCanvas();
    const store = new IslandStore();
    store.loadIntegrationTasks();
    const grid = new MiniGrid();
    grid.sync(store.tasks, store.focusId);
    const bot = new IslandBot();
    const gate = new RedrawGate();
    const drew: boolean[] = [];
    const step = (diameter = 20) => {
      const before = canvas.arcs();
      bot.frame(1 / 30, frame({ diameter }), gate);
      grid.tick(1 / 30, gate);
      gate.close();
      drew.push(canvas.arcs() > before);
    };
    for (let k = 0; k < 300; k++) step();
    const drawnFrames = drew.filter(Boolean).length;
    // Ten seconds at 30 frames a second: the bots keep moving, in a fifth of the frames at most.
    expect(drawnFrames).toBeGreaterThan(10);
    expect(drawnFrames).toBeLessThan(60);
    // A blink (every 4.3 s of the bot's time, for 0.16 s) on the pill's bot:
    // its frames draw the eyes closing and opening again, all but the one at
    // its middle, where they barely move.
    bot.engine.t = 2 * 4.3 - 1 / 30;
    drew.length = 0;
    for (let k = 0; k < 6; k++) step();
    expect(drew).toEqual([true, true, true, false, true, true]);
    // On a bot large enough for cheeks and a smile, which fade with the eyes, every frame of it.
    bot.engine.t = 3 * 4.3 - 1 / 30;
    step(58);
    drew.length = 0;
    for (let k = 0; k < 4; k++) step(58);
    expect(drew).toEqual([true, true, true, true]);
  });
});

describe("offscreen pixels", () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("draws the bot and the minis where their canvases handed their pixels", () => {
    const drawnOn: string[] = [];
    const context = (name: string) =>
      new Proxy({} as Record<string | symbol, unknown>, {
        get: (target, key) => {
          if (key in target) return target[key];
          if (key === "arc") return () => drawnOn.push(name);
          if (key === "createRadialGradient") return () => ({ addColorStop: () => {} });
          return () => {};
        },
        set: (target, key, value) => ((target[key] = value), true),
      });
    const element = vi.spyOn(HTMLCanvasElement.prototype, "getContext");
    element.mockClear();
    HTMLCanvasElement.prototype.transferControlToOffscreen = function (this: HTMLCanvasElement) {
      const name = this.id || this.className;
      return { width: 300, height: 150, getContext: () => context(name) } as unknown as OffscreenCanvas;
    };
    try {
      const bot = new IslandBot();
      const store = new IslandStore();
      store.loadIntegrationTasks();
      const grid = new MiniGrid();
      grid.sync(store.tasks, store.focusId);
      bot.frame(1 / 30, frame());
      grid.tick(1 / 30);
      expect(new Set(drawnOn)).toEqual(new Set(["bot-canvas", "mini-canvas"]));
      expect(element).not.toHaveBeenCalled();
    } finally {
      delete (HTMLCanvasElement.prototype as Partial<HTMLCanvasElement>).transferControlToOffscreen;
    }
  });
});
