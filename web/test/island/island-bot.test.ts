import { beforeEach, describe, expect, it } from "vitest";
import { IslandBot, type BotFrame } from "../../src/island/island-bot";
import { IslandStore } from "../../src/island/island-state";
import { MiniGrid } from "../../src/island/scenes/mini-grid";
import { stubCanvas } from "./fake-canvas";

// A frame whose picture is the one on show leaves the canvas alone, so an
// unchanged canvas gives the compositor nothing to do.
describe("drawing only what changed", () => {
  let canvas: { arcs: () => number };
  beforeEach(() => {
    canvas = stubCanvas();
  });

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
