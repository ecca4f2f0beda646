// The island's own bot: a canvas that follows the controller's springs, the
// partner tint, and the soft glow element behind it.

import { canvasScale, drawBot, drawsAlike, fitCanvas, offscreenPixels, type CanvasPixels } from "../bot/draw";
import { nextShownChange } from "../bot/drift";
import { BotEngine } from "../bot/engine";
import { glowOf } from "../bot/glow";
import { PartnerTint } from "../bot/partner-tint";
import { samePose, type BotPose } from "../bot/shape";
import { makeElement } from "../shared/elements";
import { DRAW_AT_ONCE, type Redraws } from "./redraw-gate";

/** The canvas is this many times the drawn diameter, so effects have room. */
const CANVAS_FACTOR = 2.8;
const GLOW_FACTOR = 2.2;

export function botCanvasSize(diameter: number): number {
  return Math.max(1, Math.ceil(CANVAS_FACTOR * diameter));
}

export interface BotFrame {
  /** Centre relative to the island's top-left corner. */
  cx: number;
  cy: number;
  /** The drawn diameter. */
  diameter: number;
  /** The diameter the bot is heading for (the glow's size). */
  targetDiameter: number;
  visible: boolean;
  glowVisible: boolean;
  /** The store's effective state (the glow's colour and opacity). */
  state: string;
  /** The partner colour to tint to, or null for the default palette. */
  tint: string | null;
}

export class IslandBot {
  readonly engine = new BotEngine();
  readonly tint = new PartnerTint();
  readonly canvas: HTMLCanvasElement;
  readonly glow: HTMLElement;
  /** Where the canvas's pixels are drawn: offscreen where the engine can, so the resting bot's redraws cost no page frame. */
  private readonly pixels: CanvasPixels;
  private canvasSize = 0;
  private palette: string[] = [];
  private paletteFor: string | null | undefined = undefined;
  private shownStyle = "";
  private glowStyle = "";
  /** What the canvas shows now: a frame that would draw the same leaves it alone. */
  private drawn: { size: number; diameter: number; pose: BotPose | null; palette: string[] } | null = null;

  constructor() {
    this.canvas = makeElement("canvas", { id: "bot-canvas" });
    this.pixels = offscreenPixels(this.canvas);
    this.glow = makeElement("div", { id: "bot-glow" });
  }

  /** The tint is still moving towards its target colour. */
  get blending(): boolean {
    return this.tint.factor < 1;
  }

  /** One frame: tint, engine time, drawing (through `redraws`), and the canvas's and glow's styles. */
  frame(dt: number, f: BotFrame, redraws: Redraws = DRAW_AT_ONCE): void {
    this.tint.setTarget(f.tint);
    this.tint.update(dt);
    this.engine.update(dt);

    const size = botCanvasSize(f.diameter);
    const pose = f.visible ? this.engine.pose() : null;
    const palette = this.currentPalette(f.tint);
    const change = this.change(size, f.diameter, pose, palette);
    if (change !== "none") {
      redraws.offer(change === "shows", () => this.redraw(size, f.diameter, pose, palette));
    }
    this.setCanvasStyle(`translate(${round(f.cx - size / 2)}px, ${round(f.cy - size / 2)}px)`, f.visible ? "1" : "0");

    const glow = glowOf(f.state);
    const glowSize = GLOW_FACTOR * f.targetDiameter;
    this.setGlowStyle(
      round(glowSize),
      `translate(${round(f.cx - glowSize / 2)}px, ${round(f.cy - glowSize / 2)}px)`,
      glow.color,
      f.glowVisible ? glow.opacity : 0,
    );
  }

  /** How the picture of this frame differs from the one on show. */
  private change(size: number, diameter: number, pose: BotPose | null, palette: string[]): "none" | "unseen" | "shows" {
    const d = this.drawn;
    if (!d || d.size !== size || d.palette !== palette) return "shows";
    if (!pose || !d.pose) return pose === d.pose ? "none" : "shows";
    if (d.diameter !== diameter) return "shows";
    if (samePose(d.pose, pose)) return "none";
    return drawsAlike(d.pose, pose, diameter / 2, canvasScale()) ? "unseen" : "shows";
  }

  /**
   * Seconds until the bot's drift next changes what its canvas shows, in
   * steps of `step`, or `limit`: asked while nothing but the engine's time
   * moves the bot.
   */
  nextChange(step: number, limit: number): number {
    const d = this.drawn;
    if (!d?.pose) return limit;
    return nextShownChange(this.engine, d.pose, d.diameter / 2, canvasScale(), step, limit);
  }

  private redraw(size: number, diameter: number, pose: BotPose | null, palette: string[]): void {
    const ctx = fitCanvas(this.canvas, size, size, this.pixels);
    if (ctx) {
      // Only the old canvas's area needs clearing; a resize cleared it already.
      ctx.clearRect(0, 0, Math.max(size, this.canvasSize), Math.max(size, this.canvasSize));
      if (pose) drawBot(ctx, size / 2, size / 2, diameter, pose, palette);
      this.drawn = { size, diameter, pose, palette };
    }
    this.canvasSize = size;
  }

  // A settled tint keeps its palette, so a resting bot builds no colour texts.
  private currentPalette(target: string | null): string[] {
    if (this.blending || target !== this.paletteFor) {
      this.palette = this.tint.palette();
      this.paletteFor = this.blending ? undefined : target;
    }
    return this.palette;
  }

  private setCanvasStyle(transform: string, opacity: string): void {
    const key = transform + opacity;
    if (key === this.shownStyle) return;
    this.shownStyle = key;
    this.canvas.style.transform = transform;
    this.canvas.style.opacity = opacity;
  }

  private setGlowStyle(size: number, transform: string, colour: string, opacity: number): void {
    const key = `${size}|${transform}|${colour}|${opacity}`;
    if (key === this.glowStyle) return;
    this.glowStyle = key;
    const style = this.glow.style;
    style.width = `${size}px`;
    style.height = `${size}px`;
    style.transform = transform;
    style.setProperty("--glow-fill", `radial-gradient(circle, ${colour} 0%, transparent 62%)`);
    style.opacity = String(opacity);
  }
}

// Styles are written at a hundredth of a pixel, so a settled bot writes nothing.
const round = (v: number) => Math.round(v * 100) / 100;
