// Drawing the bot on a 2D canvas in any size and pose, and sizing its
// canvases. Sizes are logical pixels, angles radians.

import { defaultPalette } from "./colour";
import { clamp01 } from "./easing";
import { GLOW_OFFSET, GLOW_REACH, glowWeight, measureGlowWeight } from "./glow-weight";
import { BALLS, CHEEK_COLOR, FACE_COLOR, FACE_DETAIL_MIN_RADIUS, type BotPose } from "./shape";

/** The sway: the pose's rotation turns a wobble this many times faster... */
const SWAY_RATE = 6;
/** ...that tilts the bot by up to this angle (rad)... */
const SWAY_TILT = 0.06;
/** ...and bobs it by up to this much of its radius. */
const SWAY_BOB = 0.035;
/** The glow's opacity at its centre when fully on. */
const GLOW_PEAK = 0.32;
const EYE_HEIGHT = 0.11;

/** A change smaller than both of these does not show: a quarter of a device pixel... */
export const UNSEEN_MOVE_PX = 0.25;
/** ...and 3 of the 255 levels of an opacity. */
export const UNSEEN_LEVELS = 3;

/** The calls of a 2D context that drawing the bot uses. */
export type BotContext = Pick<
  CanvasRenderingContext2D,
  | "save"
  | "restore"
  | "translate"
  | "rotate"
  | "beginPath"
  | "arc"
  | "ellipse"
  | "moveTo"
  | "quadraticCurveTo"
  | "fill"
  | "stroke"
  | "createRadialGradient"
  | "fillStyle"
  | "strokeStyle"
  | "globalAlpha"
  | "lineWidth"
  | "lineCap"
>;

function disc(ctx: BotContext, x: number, y: number, radius: number): void {
  ctx.beginPath();
  ctx.arc(x, y, radius, 0, Math.PI * 2);
  ctx.fill();
}

/** Draws the bot centred at (x, y). Nothing is drawn at a radius of 0.2 px or less. */
export function drawBot(
  ctx: BotContext,
  x: number,
  y: number,
  diameter: number,
  pose: BotPose,
  palette: readonly string[] = defaultPalette,
): void {
  const r = (diameter / 2) * pose.overall;
  if (!(r > 0.2)) return;
  const baseAlpha = ctx.globalAlpha;
  ctx.save();

  const { bob, tilt } = sway(pose);
  ctx.translate(x, y + (pose.liftY + bob) * r);
  ctx.rotate(tilt);

  if (pose.glow > 0.01) {
    const gradient = ctx.createRadialGradient(0, GLOW_OFFSET * r, 0, 0, GLOW_OFFSET * r, GLOW_REACH * r);
    gradient.addColorStop(0, `rgba(255,255,255,${GLOW_PEAK * clamp01(pose.glow)})`);
    gradient.addColorStop(1, "rgba(255,255,255,0)");
    ctx.fillStyle = gradient;
    disc(ctx, 0, GLOW_OFFSET * r, GLOW_REACH * r);
  }

  BALLS.forEach((b, i) => {
    if (pose.alpha[i] <= 0.01) return;
    const cx = (b.x + Math.cos(b.dir) * pose.push[i] + pose.dx[i]) * r;
    const cy = (b.y + Math.sin(b.dir) * pose.push[i] + pose.dy[i]) * r;
    ctx.globalAlpha = baseAlpha * pose.alpha[i];
    ctx.fillStyle = palette[i];
    disc(ctx, cx, cy, b.radius * r * pose.scale[i]);
  });
  ctx.globalAlpha = baseAlpha;

  const core = clamp01(pose.core);
  if (core > 0.01) {
    ctx.fillStyle = FACE_COLOR;
    const eyeHeight = Math.max(0.014, EYE_HEIGHT * pose.core) * r;
    for (const ex of [-0.2, 0.2]) {
      ctx.beginPath();
      ctx.ellipse(ex * r, 0.19 * r, 0.075 * r, eyeHeight, 0, 0, Math.PI * 2);
      ctx.fill();
    }
    if (r >= FACE_DETAIL_MIN_RADIUS) {
      ctx.globalAlpha = baseAlpha * 0.55 * core;
      ctx.fillStyle = CHEEK_COLOR;
      disc(ctx, -0.36 * r, 0.34 * r, 0.07 * r);
      disc(ctx, 0.36 * r, 0.34 * r, 0.07 * r);

      ctx.globalAlpha = baseAlpha * core;
      ctx.strokeStyle = FACE_COLOR;
      ctx.lineWidth = Math.max(1, 0.045 * r);
      ctx.lineCap = "round";
      ctx.beginPath();
      ctx.moveTo(-0.08 * r, 0.37 * r);
      ctx.quadraticCurveTo(0, 0.45 * r, 0.08 * r, 0.37 * r);
      ctx.stroke();
    }
  }

  ctx.restore();
}

const gap = (a: number, b: number) => Math.abs(a - b);

const ballsAtHome = (p: BotPose) =>
  p.push.every((v) => v === 0) &&
  p.dx.every((v) => v === 0) &&
  p.dy.every((v) => v === 0) &&
  p.scale.every((v) => v === 1) &&
  p.alpha.every((v) => v === 1);

/**
 * The part of the glow's central opacity that can show in a pixel, for a bot
 * of `radius` device pixels: with the balls at home only the glow's outer
 * part shows around them, and through the pixels of the balls' edges, which
 * they cover only in part.
 */
function glowShown(a: BotPose, b: BotPose, radius: number): number {
  return ballsAtHome(a) && ballsAtHome(b) ? glowWeight(radius) : 1;
}

/**
 * Measures, once, how much of the glow a resting bot `radius` logical pixels
 * across at `pixelRatio` shows, so that drawsAlike judges its breathing by
 * that and not by the wider margin bound.
 */
export function measureRestingGlow(radius: number, pixelRatio = 1): void {
  measureGlowWeight(radius * pixelRatio, [-SWAY_TILT, 0, SWAY_TILT]);
}

/** The sway's bob (in radii) and tilt of a pose: how drawBot moves the whole bot. */
function sway(p: BotPose): { bob: number; tilt: number } {
  const w = p.rotation * SWAY_RATE;
  return { bob: SWAY_BOB * Math.sin(w + 1.1), tilt: SWAY_TILT * Math.sin(w) };
}

/**
 * Two poses of a bot drawn at full opacity, `radius` logical pixels across
 * at `pixelRatio` device pixels each, look alike: between their pictures no
 * edge moves by a quarter of a pixel and no opacity that shows changes by 3
 * levels. Every bound is taken at the widest the drawing goes.
 */
export function drawsAlike(a: BotPose, b: BotPose, radius: number, pixelRatio = 1): boolean {
  const largest = Math.max(a.overall, b.overall, 1e-9);
  const pixels = radius * pixelRatio * largest;
  // The cheeks and the smile, whose opacity follows the core, show on large bots only.
  const details = [a, b].map((p) => radius * p.overall >= FACE_DETAIL_MIN_RADIUS);
  if (details[0] !== details[1]) return false;
  // The farthest any drawn point lies from the centre, in radii (the lever of
  // a tilt and of a change of size); the most one part moves on its own; and
  // the largest change of an opacity that shows.
  let farthest = GLOW_OFFSET + GLOW_REACH;
  let own = EYE_HEIGHT * gap(a.core, b.core);
  let levels = GLOW_PEAK * glowShown(a, b, pixels) * gap(clamp01(a.glow), clamp01(b.glow));
  if (details[0]) levels = Math.max(levels, gap(clamp01(a.core), clamp01(b.core)));
  BALLS.forEach((ball, i) => {
    const home = Math.hypot(ball.x, ball.y);
    const edge = (p: BotPose) =>
      home + Math.abs(p.push[i]) + Math.abs(p.dx[i]) + Math.abs(p.dy[i]) + ball.radius * p.scale[i];
    farthest = Math.max(farthest, edge(a), edge(b));
    const move = gap(a.push[i], b.push[i]) + gap(a.dx[i], b.dx[i]) + gap(a.dy[i], b.dy[i]);
    own = Math.max(own, move + ball.radius * gap(a.scale[i], b.scale[i]));
    levels = Math.max(levels, gap(a.alpha[i], b.alpha[i]));
  });
  // What moves the whole bot: the sway's bob and the arc of its tilt, the lift
  // and the size.
  const [swayA, swayB] = [sway(a), sway(b)];
  const whole =
    gap(swayA.bob, swayB.bob) +
    farthest * gap(swayA.tilt, swayB.tilt) +
    gap(a.liftY, b.liftY) +
    (farthest * gap(a.overall, b.overall)) / largest;
  const reach = (whole + own) * pixels;
  return reach < UNSEEN_MOVE_PX && levels * 255 < UNSEEN_LEVELS;
}

/** Device pixel ratio for the bot canvases, limited to 2. */
export function canvasScale(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  return Math.min(2, ratio);
}

/**
 * Where a canvas's pixels are drawn: the element itself, or the
 * OffscreenCanvas it handed them to (the element then only takes its place
 * in the page).
 */
export type CanvasPixels = HTMLCanvasElement | OffscreenCanvas;

/**
 * Hands the canvas's pixels to an OffscreenCanvas where the engine offers one:
 * a redraw then reaches the compositor by itself, with no frame of the page
 * around it. The element keeps its pixels where the engine offers none or
 * refuses (a canvas that has a context already).
 */
export function offscreenPixels(canvas: HTMLCanvasElement): CanvasPixels {
  if (typeof canvas.transferControlToOffscreen !== "function") return canvas;
  try {
    return canvas.transferControlToOffscreen();
  } catch {
    return canvas;
  }
}

/**
 * Sizes a canvas to a logical size at the device pixel ratio, only when the
 * pixel size changes, and returns its context scaled to logical pixels; the
 * pixels are drawn in `pixels`, the element's own unless it handed them on.
 */
export function fitCanvas(
  canvas: HTMLCanvasElement,
  width: number,
  height: number,
  pixels: CanvasPixels = canvas,
): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null {
  const scale = canvasScale();
  const pw = Math.max(1, Math.round(width * scale));
  const ph = Math.max(1, Math.round(height * scale));
  if (pixels.width !== pw || pixels.height !== ph) {
    pixels.width = pw;
    pixels.height = ph;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  const ctx = pixels.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  ctx?.setTransform(scale, 0, 0, scale, 0, 0);
  return ctx;
}
