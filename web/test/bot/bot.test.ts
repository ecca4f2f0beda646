import { afterEach, describe, expect, it, vi } from "vitest";
import { blendPalettes, defaultPalette, paletteOf, paletteTextOf, providerColor } from "../../src/bot/colour";
import {
  drawBot,
  drawsAlike,
  fitCanvas,
  offscreenPixels,
  UNSEEN_LEVELS,
  UNSEEN_MOVE_PX,
  type BotContext,
} from "../../src/bot/draw";
import { nextShownChange } from "../../src/bot/drift";
import { easeInOutCubic, easeOutBack, easeOutCubic, wobble } from "../../src/bot/easing";
import { BotEngine, applyAssemble } from "../../src/bot/engine";
import { glowOf } from "../../src/bot/glow";
import { PartnerTint } from "../../src/bot/partner-tint";
import { BALLS, neutralPose, type BotPose } from "../../src/bot/shape";

// ---------------------------------------------------------------------------
// A 2D context that records the drawing calls with the fill state at each fill.

interface Call {
  op: string;
  args: number[];
  fillStyle?: unknown;
  alpha?: number;
}

class RecordingContext {
  calls: Call[] = [];
  fillStyle: unknown = "#000";
  strokeStyle: unknown = "#000";
  globalAlpha = 1;
  lineWidth = 1;
  lineCap = "butt";
  private stack: { fillStyle: unknown; strokeStyle: unknown; globalAlpha: number }[] = [];

  private rec(op: string, args: number[]) {
    this.calls.push({ op, args });
  }
  save() {
    this.stack.push({ fillStyle: this.fillStyle, strokeStyle: this.strokeStyle, globalAlpha: this.globalAlpha });
    this.rec("save", []);
  }
  restore() {
    Object.assign(this, this.stack.pop());
    this.rec("restore", []);
  }
  translate(...a: number[]) {
    this.rec("translate", a);
  }
  rotate(...a: number[]) {
    this.rec("rotate", a);
  }
  beginPath() {}
  arc(...a: number[]) {
    this.rec("arc", a);
  }
  ellipse(...a: number[]) {
    this.rec("ellipse", a);
  }
  moveTo(...a: number[]) {
    this.rec("moveTo", a);
  }
  quadraticCurveTo(...a: number[]) {
    this.rec("quadraticCurveTo", a);
  }
  fill() {
    this.calls.push({ op: "fill", args: [], fillStyle: this.fillStyle, alpha: this.globalAlpha });
  }
  stroke() {
    this.calls.push({ op: "stroke", args: [this.lineWidth], fillStyle: this.strokeStyle, alpha: this.globalAlpha });
  }
  createRadialGradient(...a: number[]) {
    this.rec("gradient", a);
    return {
      stops: [] as [number, string][],
      addColorStop(o: number, c: string) {
        this.stops.push([o, c]);
      },
    };
  }
  ops(name: string) {
    return this.calls.filter((c) => c.op === name);
  }
  fills() {
    return this.ops("fill");
  }
}

const draw = (diameter: number, pose: BotPose = neutralPose(), palette?: readonly string[]) => {
  const ctx = new RecordingContext();
  drawBot(ctx as unknown as BotContext, 100, 50, diameter, pose, palette);
  return ctx;
};

const close = (actual: readonly number[], expected: readonly number[], digits = 6) => {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((v, i) => expect(v).toBeCloseTo(expected[i], digits));
};

// ---------------------------------------------------------------------------

describe("palettes", () => {
  // Hand-computed: lightness base = clamp(L + 16, 62, 76), saturation min(S, 72),
  // shades at base - 8, base - 8, base, base, base + 8.
  it.each([
    [
      "#FFFFFF",
      [
        [173.4, 173.4, 173.4],
        [173.4, 173.4, 173.4],
        [193.8, 193.8, 193.8],
        [193.8, 193.8, 193.8],
        [214.2, 214.2, 214.2],
      ],
    ],
    [
      "#000000",
      [
        [137.7, 137.7, 137.7],
        [137.7, 137.7, 137.7],
        [158.1, 158.1, 158.1],
        [158.1, 158.1, 158.1],
        [178.5, 178.5, 178.5],
      ],
    ],
    [
      "#FF0000",
      [
        [225.012, 70.788, 70.788],
        [225.012, 70.788, 70.788],
        [230.724, 105.876, 105.876],
        [230.724, 105.876, 105.876],
        [236.436, 140.964, 140.964],
      ],
    ],
    [
      "#00FF00",
      [
        [70.788, 225.012, 70.788],
        [70.788, 225.012, 70.788],
        [105.876, 230.724, 105.876],
        [105.876, 230.724, 105.876],
        [140.964, 236.436, 140.964],
      ],
    ],
    [
      "#0000FF",
      [
        [70.788, 70.788, 225.012],
        [70.788, 70.788, 225.012],
        [105.876, 105.876, 230.724],
        [105.876, 105.876, 230.724],
        [140.964, 140.964, 236.436],
      ],
    ],
  ])("%s", (colour, shades) => {
    const palette = paletteOf(colour);
    expect(palette).toHaveLength(5);
    palette.forEach((rgb, i) => close(rgb, shades[i], 3));
  });

  it("caches each colour's palette and writes it as rgb texts", () => {
    expect(paletteOf("#20B8CD")).toBe(paletteOf("#20B8CD"));
    expect(paletteTextOf("#FF0000")).toEqual([
      "rgb(225,71,71)",
      "rgb(225,71,71)",
      "rgb(231,106,106)",
      "rgb(231,106,106)",
      "rgb(236,141,141)",
    ]);
  });

  it("the default palette takes each partner's middle shade for its ball", () => {
    const middle = (p: string) => paletteTextOf(providerColor(p))[2];
    expect(defaultPalette).toEqual(["search", "copilot", "chatgpt", "cursor", "claude"].map(middle));
    expect(providerColor("nobody")).toBe("#D97757");
  });

  it("blends between palettes, a missing colour meaning the default", () => {
    expect(blendPalettes(null, "#FF0000", 0)).toEqual([...defaultPalette]);
    expect(blendPalettes(null, "#FF0000", -1)).toEqual([...defaultPalette]);
    expect(blendPalettes(null, "#FF0000", 1)).toEqual(paletteTextOf("#FF0000"));
    expect(blendPalettes("#FF0000", null, 2)).toEqual([...defaultPalette]);
    // Halfway from red to green: (225.012 + 70.788) / 2 = 147.9 on both channels.
    expect(blendPalettes("#FF0000", "#00FF00", 0.5)[0]).toBe("rgb(148,148,71)");
  });
});

describe("partner tint and glow", () => {
  it("blends to a new partner within about half a second", () => {
    const tint = new PartnerTint();
    expect(tint.palette()).toEqual([...defaultPalette]);
    tint.setTarget("#10A37F");
    expect(tint.factor).toBe(0);
    expect(tint.palette()).toEqual([...defaultPalette]);
    for (let i = 0; i < 27; i++) tint.update(1 / 60);
    expect(tint.factor).toBeGreaterThan(0.98);
    expect(tint.factor).toBeLessThan(0.99);
    tint.update(1 / 60);
    expect(tint.factor).toBe(1);
    expect(tint.palette()).toEqual(paletteTextOf("#10A37F"));

    tint.setTarget("#10A37F");
    expect(tint.factor).toBe(1);
    tint.setTarget(null);
    expect(tint.factor).toBe(0);
    expect(tint.palette()).toEqual(paletteTextOf("#10A37F"));
  });

  it("glows by state", () => {
    expect(glowOf("thinking")).toEqual({ color: "#A78BFA", opacity: 0.65 });
    expect(glowOf("sleeping")).toEqual({ color: "#FFFFFF", opacity: 0.15 });
    expect(glowOf("dizzy")).toEqual({ color: "#FFFFFF", opacity: 0 });
    expect(glowOf("toString")).toEqual({ color: "#FFFFFF", opacity: 0.65 });
  });
});

describe("engine pose", () => {
  const at = (t: number, setup?: (e: BotEngine) => void) => {
    const e = new BotEngine({ random: () => 0.75 });
    e.t = 1;
    setup?.(e);
    e.t = t;
    return e;
  };
  const idle = (t: number) => at(t).pose();

  it("blinks for 0.16 s every 4.3 s", () => {
    expect(idle(0).core).toBe(1);
    expect(idle(0.08).core).toBeCloseTo(0.1, 9);
    expect(idle(0.04).core).toBeCloseTo(1 - 0.9 * Math.sin(Math.PI / 4), 9);
    expect(idle(4.3 + 0.08).core).toBeCloseTo(0.1, 9);
    expect(idle(0.17).core).toBe(1);
    expect(idle(2).core).toBe(1);
  });

  it("breathes every 3.4 s, three times faster while a mini bot works", () => {
    expect(idle(0).glow).toBeCloseTo(0.55, 9);
    expect(idle(1.7).glow).toBeCloseTo(0.95, 9);
    expect(idle(3.4).glow).toBeCloseTo(0.55, 9);
    const mini = new BotEngine({ showsActivity: true });
    mini.setState("working");
    mini.t = 1.7 / 3;
    expect(mini.pose().glow).toBeCloseTo(0.95, 9);
    mini.setState("idle");
    expect(mini.pose().glow).toBeCloseTo(0.55 + 0.4 * (0.5 - 0.5 * Math.cos((2 * Math.PI * (1.7 / 3)) / 3.4)), 9);
  });

  it("turns once in 48 s, in 4.8 s only for an active mini bot", () => {
    const e = new BotEngine();
    e.update(12);
    expect(e.rotation).toBeCloseTo(Math.PI / 2, 9);
    e.update(48);
    expect(e.rotation).toBeCloseTo(Math.PI / 2, 9);
    e.setState("thinking");
    e.update(1.2);
    expect(e.rotation).toBeCloseTo(Math.PI / 2 + Math.PI / 20, 9);
    const mini = new BotEngine({ showsActivity: true });
    mini.setState("searching");
    mini.update(1.2);
    expect(mini.rotation).toBeCloseTo(Math.PI / 2, 9);
    expect(mini.pose().rotation).toBe(mini.rotation);
  });

  it("jumps for 0.5 s", () => {
    const jump = (dt: number) => at(1 + dt, (e) => e.jump());
    expect(jump(0).pose().liftY).toBeCloseTo(0, 9);
    expect(jump(0.2).pose().liftY).toBeCloseTo(-0.45 * Math.sin(Math.PI * 0.5), 9);
    expect(jump(0.2).pose().overall).toBe(1);
    const late = jump(0.45).pose();
    expect(late.liftY).toBeCloseTo(0, 9);
    expect(late.overall).toBeCloseTo(1 - 0.06 * Math.sin(Math.PI * 0.6), 9);
    expect(jump(0.5).pose().overall).toBeCloseTo(1, 9);
    expect(jump(0.5).animating()).toBe(true);
    expect(jump(0.51).animating()).toBe(false);
    expect(jump(0.51).pose()).toEqual(idle(1.51));
  });

  it("pops for 0.65 s", () => {
    const pop = (dt: number) => at(1 + dt, (e) => e.pop()).pose().overall;
    expect(pop(0)).toBe(1);
    expect(pop(0.325)).toBeCloseTo(1 + 0.38 * wobble(0.5), 9);
    expect(pop(0.65)).toBeCloseTo(1 + 0.38 * Math.exp(-4.2) * Math.sin(3.4 * Math.PI), 9);
    expect(pop(0.7)).toBe(1);
  });

  it("bounces the partner's ball for 0.7 s, and jumps for a provider without one", () => {
    const bounce = (dt: number) => at(1 + dt, (e) => e.bounceProvider("chatgpt")).pose();
    const mid = bounce(0.175);
    expect(mid.scale[2]).toBeCloseTo(1 + 0.42 * wobble(0.25), 9);
    expect(mid.push[2]).toBeCloseTo(0.12 * wobble(0.25), 9);
    expect(mid.scale.filter((_, i) => i !== 2)).toEqual([1, 1, 1, 1]);
    expect(bounce(0).scale[2]).toBe(1);
    expect(bounce(0.7).scale[2]).toBeCloseTo(1 + 0.42 * wobble(1), 9);
    expect(bounce(0.75).scale[2]).toBe(1);

    const e = at(1, (x) => x.bounceProvider("gemini"));
    expect(e.jumpAt).toBe(1);
    expect(e.bounceAt).toEqual([-9, -9, -9, -9, -9]);
  });

  it("scatters for 1.25 s", () => {
    const scatter = (dt: number) => at(1 + dt, (e) => e.scatter()).pose();
    const dir0 = BALLS[0].dir + 0.3;
    const start = scatter(0);
    expect(start.dx[0]).toBeCloseTo(0, 9);
    expect(start.rotation).toBeCloseTo(0, 9);

    const peak = scatter(0.375);
    expect(peak.dx[0]).toBeCloseTo(1.5 * Math.cos(dir0), 9);
    expect(peak.dy[0]).toBeCloseTo(1.5 * Math.sin(dir0), 9);
    expect(peak.scale[0]).toBeCloseTo(0.7, 9);
    expect(peak.core).toBeCloseTo(0.4, 9);
    expect(peak.rotation).toBeCloseTo(0.8 * Math.sin(Math.PI * 0.3), 9);

    const h = 1 - easeOutBack(0.15 / 0.55);
    const back = scatter(0.75);
    expect(back.dx[3]).toBeCloseTo(1.5 * h * Math.cos(BALLS[3].dir + 0.3), 9);
    expect(back.scale[3]).toBeCloseTo(1 - 0.3 * h, 9);

    const end = scatter(1.25);
    end.dx.forEach((v) => expect(v).toBeCloseTo(0, 9));
    expect(end.rotation).toBeCloseTo(0, 9);
    expect(scatter(1.3)).toEqual(idle(2.3));
  });

  it("assembles over 1.1 s", () => {
    const assemble = (dt: number) => at(1 + dt, (e) => e.assemble()).pose();
    const start = assemble(0);
    expect(start.alpha).toEqual([0, 0, 0, 0, 0]);
    expect(start.scale).toEqual([0.6, 0.6, 0.6, 0.6, 0.6]);
    expect(start.core).toBe(0);
    expect(start.glow).toBe(0);
    expect(start.dx[4]).toBeCloseTo(3.2 * Math.cos(BALLS[4].dir + 0.9), 9);

    const mid = applyAssemble(neutralPose(), 0.5);
    const l0 = 0.5 / 0.68;
    expect(mid.dx[0]).toBeCloseTo(3.2 * (1 - easeOutBack(l0)) * Math.cos(BALLS[0].dir + 0.9), 9);
    expect(mid.alpha[0]).toBe(1);
    expect(mid.alpha[4]).toBeCloseTo(3 * ((0.5 - 0.32) / 0.68), 9);
    expect(mid.scale[4]).toBeCloseTo(0.6 + 0.4 * 1.4 * ((0.5 - 0.32) / 0.68), 9);
    expect(mid.core).toBe(0);

    const done = applyAssemble(neutralPose(), 1);
    done.dx.forEach((v) => expect(v).toBeCloseTo(0, 9));
    expect(done.alpha).toEqual([1, 1, 1, 1, 1]);
    expect(done.scale).toEqual([1, 1, 1, 1, 1]);
    expect(done.core).toBe(1);
    expect(done.glow).toBeCloseTo(0.9, 9);
    const glowing = applyAssemble(neutralPose(), 0.86);
    expect(glowing.glow).toBeCloseTo(0.9 * 0.5 + 0.6, 9);
  });

  it("spreads for a drop and snaps onto the target", () => {
    const e = new BotEngine();
    e.t = 1;
    e.setDropReady(true);
    expect(e.animating()).toBe(true);
    e.update(0.1);
    expect(e.spread).toBeCloseTo(1 - Math.exp(-0.9), 9);
    for (let i = 0; i < 60 && e.spread !== 1; i++) e.update(1 / 60);
    expect(e.spread).toBe(1);
    expect(e.animating()).toBe(false);
    const p = e.pose();
    p.push.forEach((v) => expect(v).toBeCloseTo(0.16, 9));
    expect(p.glow).toBeCloseTo(idle(e.t).glow + 0.3, 9);
    expect(easeInOutCubic(0.25)).toBeCloseTo(0.0625, 9);
    expect(easeOutCubic(0.5)).toBeCloseTo(0.875, 9);
    e.resetDropReady();
    expect([e.spread, e.spreadTarget]).toEqual([0, 0]);
  });
});

describe("engine clicks and states", () => {
  it("three clicks within 1.4 s scatter, and a fourth starts a new count", () => {
    const onScatter = vi.fn();
    const e = new BotEngine({ onScatter });
    const clickAt = (t: number) => {
      e.t = t;
      e.click();
    };
    clickAt(0);
    clickAt(0.5);
    expect(onScatter).not.toHaveBeenCalled();
    clickAt(1.0);
    expect(onScatter).toHaveBeenCalledTimes(1);
    expect(e.scatterAt).toBe(1.0);
    expect(e.clicks).toEqual([]);

    clickAt(1.2);
    expect(e.scatterAt).toBe(1.0);
    expect(e.clicks).toEqual([1.2]);
    e.t = 2.25;
    expect(e.animating()).toBe(true);
    e.t = 2.26;
    expect(e.animating()).toBe(false);

    clickAt(2.3);
    clickAt(2.7);
    expect(onScatter).toHaveBeenCalledTimes(1);
    expect(e.clicks).toEqual([2.3, 2.7]);
    clickAt(2.8);
    expect(onScatter).toHaveBeenCalledTimes(2);
    expect(e.scatterAt).toBe(2.8);
  });

  it("spaced clicks never scatter", () => {
    const e = new BotEngine();
    for (const t of [0, 1, 2, 3, 4]) {
      e.t = t;
      e.click();
    }
    expect(e.scatterAt).toBe(-Infinity);
  });

  it("jumps once when the state becomes finished", () => {
    const e = new BotEngine();
    e.t = 3;
    e.setState("finished");
    expect(e.jumpAt).toBe(3);
    e.t = 5;
    e.setState("finished");
    expect(e.jumpAt).toBe(3);
    e.setState("idle");
    e.t = 6;
    e.setState("finished");
    expect(e.jumpAt).toBe(6);
  });
});

describe("drawing", () => {
  it("draws the glow, five balls and the full face on a large bot", () => {
    const palette = ["#000001", "#000002", "#000003", "#000004", "#000005"];
    const ctx = draw(80, neutralPose(), palette);
    const r = 40;
    expect(ctx.calls[0].op).toBe("save");
    close(ctx.ops("translate")[0].args, [100, 50 + 0.035 * Math.sin(1.1) * r]);
    close(ctx.ops("rotate")[0].args, [0]);
    close(ctx.ops("gradient")[0].args, [0, 0.1 * r, 0, 0, 0.1 * r, 1.15 * r]);

    const arcs = ctx.ops("arc");
    expect(arcs).toHaveLength(1 + 5 + 2);
    BALLS.forEach((b, i) => close(arcs[1 + i].args.slice(0, 3), [b.x * r, b.y * r, b.radius * r]));
    expect(
      ctx
        .fills()
        .slice(1, 6)
        .map((f) => f.fillStyle),
    ).toEqual(palette);

    const eyes = ctx.ops("ellipse");
    expect(eyes).toHaveLength(2);
    close(eyes[0].args.slice(0, 4), [-0.2 * r, 0.19 * r, 0.075 * r, 0.11 * r]);
    close(eyes[1].args.slice(0, 4), [0.2 * r, 0.19 * r, 0.075 * r, 0.11 * r]);

    const cheeks = ctx.fills().filter((f) => f.fillStyle === "#FF9FB2");
    expect(cheeks).toHaveLength(2);
    cheeks.forEach((c) => expect(c.alpha).toBeCloseTo(0.55, 9));
    close(ctx.ops("quadraticCurveTo")[0].args, [0, 0.45 * r, 0.08 * r, 0.37 * r]);
    expect(ctx.ops("stroke")[0].args[0]).toBeCloseTo(1.8, 9);
    expect(ctx.calls.at(-1)!.op).toBe("restore");
    expect(ctx.globalAlpha).toBe(1);
  });

  it.each([
    [35.9, false],
    [36, true],
  ])("a bot %s px across shows cheeks and smile: %s", (diameter, detail) => {
    const ctx = draw(diameter);
    expect(ctx.ops("ellipse")).toHaveLength(2);
    expect(ctx.ops("quadraticCurveTo")).toHaveLength(detail ? 1 : 0);
    expect(ctx.fills().some((f) => f.fillStyle === "#FF9FB2")).toBe(detail);
  });

  it("counts the overall size factor and leaves out the tiniest bots", () => {
    expect(draw(0.4).calls).toEqual([]);
    expect(draw(0).calls).toEqual([]);
    expect(draw(0.41).calls.length).toBeGreaterThan(0);
    const shrunk = neutralPose();
    shrunk.overall = 0.5;
    expect(draw(60, shrunk).ops("quadraticCurveTo")).toHaveLength(0);
    shrunk.overall = 0.01;
    expect(draw(40, shrunk).calls).toEqual([]);
  });

  it("skips hidden balls, the face at a closed core and a faint glow", () => {
    const pose = neutralPose();
    pose.alpha[1] = 0.01;
    pose.alpha[2] = 0.5;
    pose.core = 0;
    pose.glow = 0.01;
    const ctx = draw(80, pose);
    expect(ctx.ops("gradient")).toHaveLength(0);
    expect(ctx.ops("arc")).toHaveLength(4);
    expect(ctx.ops("ellipse")).toHaveLength(0);
    expect(ctx.fills().map((f) => f.alpha)).toEqual([1, 0.5, 1, 1]);
  });

  it("narrows the eyes with the core, down to a slit", () => {
    const pose = neutralPose();
    pose.core = 0.05;
    const eyes = draw(80, pose).ops("ellipse");
    expect(eyes[0].args[3]).toBeCloseTo(0.014 * 40, 9);
  });
});

// What a picture shows, from the recorded calls: each shape's outline points
// (centre and reach, in canvas pixels) and each fill's opacity (in levels);
// for the glow, where it begins to show: the distance from its centre to the
// nearest pixel that no opaque ball drawn over it covers whole.
interface Picture {
  shapes: number[][];
  levels: number[];
  glow: { at: number; opacity: number; reach: number; shownFrom: number } | null;
}

function picture(ctx: RecordingContext): Picture {
  let [tx, ty, angle] = [0, 0, 0];
  const shapes: number[][] = [];
  const levels: number[] = [];
  let last: number[] = [];
  let glow: { x: number; y: number; reach: number; opacity: number; at: number } | null = null;

  const opaque: number[][] = [];
  for (const call of ctx.calls) {
    if (call.op === "translate") [tx, ty] = call.args;
    if (call.op === "rotate") angle = call.args[0];
    if (call.op === "arc" || call.op === "ellipse") {
      const [x, y, rx] = call.args;
      const ry = call.op === "ellipse" ? call.args[3] : rx;
      const [c, s] = [Math.cos(angle), Math.sin(angle)];
      shapes.push([tx + x * c - y * s, ty + x * s + y * c, rx, ry]);
      last = call.op === "arc" ? [x, y, rx] : [];
    }
    if (call.op === "fill") {
      const stops = (call.fillStyle as { stops?: [number, string][] }).stops;
      const stop = stops ? Number(/,([\d.e-]+)\)$/.exec(stops[0][1])![1]) : 1;
      const alpha = call.alpha ?? 1;
      if (stops) glow = { x: last[0], y: last[1], reach: last[2], opacity: alpha * stop, at: levels.length };
      else if (alpha === 1 && last.length) opaque.push(last);
      levels.push(255 * alpha * stop);
    }
  }
  const shown = glow && { ...glow, shownFrom: glowShownFrom(glow, opaque) };
  return { shapes, levels, glow: shown };
}

/**
 * The opacity levels of two pictures where both show: the glow's where it
 * shows in both, since a ball that moves away uncovers it by moving its edge.
 */
function shownLevels(a: Picture, b: Picture): [number[], number[]] {
  const [la, lb] = [[...a.levels], [...b.levels]];
  if (a.glow && b.glow) {
    const from = Math.max(a.glow.shownFrom, b.glow.shownFrom);
    la[a.glow.at] = 255 * a.glow.opacity * Math.max(0, 1 - from / a.glow.reach);
    lb[b.glow.at] = 255 * b.glow.opacity * Math.max(0, 1 - from / b.glow.reach);
  }
  return [la, lb];
}

// The distance from the glow's centre to the nearest pixel centre that no disc
// covers whole (a pixel is covered whole when its centre lies deeper inside
// than half its diagonal): on one of the discs' outlines drawn that far in.
const shownFromCache = new Map<string, number>();
function glowShownFrom(glow: { x: number; y: number }, discs: number[][]): number {
  const key = JSON.stringify([glow.x, glow.y, discs]);
  const known = shownFromCache.get(key);
  if (known !== undefined) return known;
  const found = nearestUncovered(glow, discs);
  shownFromCache.set(key, found);
  return found;
}

function nearestUncovered(glow: { x: number; y: number }, discs: number[][]): number {
  const inner = discs.map(([x, y, r]) => [x, y, r - Math.SQRT1_2]);
  const covered = (x: number, y: number, skip?: number[]) =>
    inner.some((d) => d !== skip && Math.hypot(x - d[0], y - d[1]) < d[2]);
  if (!covered(glow.x, glow.y)) return 0;
  let nearest = Infinity;
  for (const disc of inner) {
    if (disc[2] <= 0) continue;
    for (let k = 0; k < 240; k++) {
      const a = (2 * Math.PI * k) / 240;
      const [x, y] = [disc[0] + disc[2] * Math.cos(a), disc[1] + disc[2] * Math.sin(a)];
      if (!covered(x, y, disc)) nearest = Math.min(nearest, Math.hypot(x - glow.x, y - glow.y));
    }
  }
  return nearest;
}

describe("poses that draw alike", () => {
  // Pairs of poses one step apart, through the idle drift, a blink and every effect.
  function posePairs(): [BotPose, BotPose][] {
    const engine = new BotEngine({ random: () => 0.8 });
    const pairs: [BotPose, BotPose][] = [];
    const effects: [number, () => void][] = [
      [1, () => engine.jump()],
      [2, () => engine.bounceProvider("claude")],
      [3, () => engine.scatter()],
      [5, () => engine.pop()],
      [6, () => engine.assemble()],
      [7.5, () => engine.setDropReady(true)],
    ];
    for (const dt of [1 / 60, 1 / 30, 0.1, 0.35]) {
      engine.t = 0;
      for (let t = 0; t < 9; t += dt) {
        for (const [at, start] of effects) if (t <= at && at < t + dt) start();
        const before = engine.pose();
        engine.update(dt);
        pairs.push([before, engine.pose()]);
      }
      engine.resetDropReady();
    }
    return pairs;
  }

  it("never hides a change that moves an outline by a quarter pixel or an opacity by 3 levels", () => {
    let alike = 0;
    let apart = 0;
    for (const diameter of [13, 20, 56, 160]) {
      for (const [a, b] of posePairs()) {
        if (!drawsAlike(a, b, diameter / 2)) {
          apart++;
          continue;
        }
        alike++;
        const [pa, pb] = [picture(draw(diameter, a)), picture(draw(diameter, b))];
        expect(pb.shapes).toHaveLength(pa.shapes.length);
        expect(pb.levels).toHaveLength(pa.levels.length);
        pa.shapes.forEach(([x, y, rx, ry], i) => {
          const [x2, y2, rx2, ry2] = pb.shapes[i];
          expect(Math.hypot(x2 - x, y2 - y) + Math.max(Math.abs(rx2 - rx), Math.abs(ry2 - ry))).toBeLessThan(
            UNSEEN_MOVE_PX,
          );
        });
        const [la, lb] = shownLevels(pa, pb);
        la.forEach((level, i) => expect(Math.abs(lb[i] - level)).toBeLessThan(UNSEEN_LEVELS));
      }
    }
    // Both kinds occur, so the bound is tried on both sides.
    expect(alike).toBeGreaterThan(100);
    expect(apart).toBeGreaterThan(100);
  });

  it.each([
    ["a small bot's drift over one frame", 10, 1 / 30, true],
    ["a large bot's drift over one frame", 400, 1 / 30, false],
    ["a small bot's drift over a second", 10, 1, false],
  ])("%s: alike %s", (_what, radius, dt, alike) => {
    const engine = new BotEngine();
    engine.update(0.5);
    const before = engine.pose();
    engine.update(dt);
    expect(drawsAlike(before, engine.pose(), radius)).toBe(alike);
  });

  it("takes the sway the short way round a turn", () => {
    const [a, b] = [neutralPose(), neutralPose()];
    a.rotation = 2 * Math.PI - 0.0001;
    b.rotation = 0.0001;
    expect(drawsAlike(a, b, 10)).toBe(true);
  });
});

describe("canvas", () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("sizes a canvas at the device pixel ratio limited to 2, only when it changes", () => {
    const fake = { setTransform: vi.fn() };
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(fake as unknown as CanvasRenderingContext2D);
    vi.stubGlobal("devicePixelRatio", 3);
    const canvas = document.createElement("canvas");
    fitCanvas(canvas, 50, 20);
    expect([canvas.width, canvas.height, canvas.style.width]).toEqual([100, 40, "50px"]);
    expect(fake.setTransform).toHaveBeenCalledWith(2, 0, 0, 2, 0, 0);
    canvas.style.width = "51px";
    fitCanvas(canvas, 50, 20);
    expect(canvas.style.width).toBe("51px");
    vi.unstubAllGlobals();
  });

  it("hands a canvas's pixels to an OffscreenCanvas where the engine can, and keeps them where it cannot", () => {
    const canvas = document.createElement("canvas");
    // The test document's canvases have no transfer at all.
    expect(offscreenPixels(canvas)).toBe(canvas);
    const offscreen = { width: 300, height: 150 } as OffscreenCanvas;
    canvas.transferControlToOffscreen = () => offscreen;
    expect(offscreenPixels(canvas)).toBe(offscreen);
    // A canvas that has a context already refuses.
    canvas.transferControlToOffscreen = () => {
      throw new DOMException("the canvas has a context", "InvalidStateError");
    };
    expect(offscreenPixels(canvas)).toBe(canvas);
  });

  it("sizes the pixels where they are drawn and the element where it lies", () => {
    const fake = { setTransform: vi.fn() };
    const offscreen = { width: 300, height: 150, getContext: () => fake } as unknown as OffscreenCanvas;
    const canvas = document.createElement("canvas");
    expect(fitCanvas(canvas, 50, 20, offscreen)).toBe(fake);
    expect([offscreen.width, offscreen.height, canvas.width, canvas.style.width]).toEqual([50, 20, 300, "50px"]);
  });
});

describe("the resting drift", () => {
  it("shows first at the step whose pose no longer draws alike, the engine left as it was", () => {
    const engine = new BotEngine();
    engine.update(0.5);
    const shown = engine.pose();
    const step = 1 / 30;
    const ahead = nextShownChange(engine, shown, 10, 1, step, 1);
    expect(ahead).toBeGreaterThan(0);
    expect(ahead).toBeLessThan(1);
    expect(engine.t).toBe(0.5);
    expect(drawsAlike(shown, engine.poseAfter(ahead - step), 10)).toBe(true);
    expect(drawsAlike(shown, engine.poseAfter(ahead), 10)).toBe(false);
    // Nothing shows within a shorter limit: the limit.
    expect(nextShownChange(engine, shown, 10, 1, step, ahead - step / 2)).toBe(ahead - step / 2);
  });
});
