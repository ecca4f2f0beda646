// Drawing the bot on a 2D canvas in any size and pose, and sizing its
// canvases. Sizes are logical pixels, angles radians.

import { defaultPalette } from "./colour";
import { clamp01 } from "./easing";
import { BALLS, CHEEK_COLOR, FACE_COLOR, FACE_DETAIL_MIN_RADIUS, type BotPose } from "./shape";

/** The sway: the pose's rotation turns a wobble this many times faster... */
const SWAY_RATE = 6;
/** ...that tilts the bot by up to this angle (rad)... */
const SWAY_TILT = 0.06;
/** ...and bobs it by up to this much of its radius. */
const SWAY_BOB = 0.035;
/** The glow's disc, in units of the radius: its centre lies this far below the bot's... */
const GLOW_OFFSET = 0.1;
/** ...and it reaches this far out. */
const GLOW_REACH = 1.15;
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

  const w = pose.rotation * SWAY_RATE;
  ctx.translate(x, y + (pose.liftY + SWAY_BOB * Math.sin(w + 1.1)) * r);
  ctx.rotate(SWAY_TILT * Math.sin(w));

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

/** The sway's angle between two rotations, the short way round a turn. */
function turnGap(a: number, b: number): number {
  const d = gap(a, b) % (2 * Math.PI);
  return Math.min(d, 2 * Math.PI - d);
}

/**
 * Two poses of a bot drawn at `radius` device pixels look alike: between
 * their pictures no edge moves by a quarter of a pixel and no opacity
 * changes by 3 levels. Every bound is taken at the widest the drawing goes.
 */
export function drawsAlike(a: BotPose, b: BotPose, radius: number): boolean {
  const largest = Math.max(a.overall, b.overall, 1e-9);
  // The farthest any drawn point lies from the centre, in radii (the lever of
  // a tilt and of a change of size); the most one part moves on its own; and
  // the largest change of an opacity.
  let farthest = GLOW_OFFSET + GLOW_REACH;
  let own = EYE_HEIGHT * gap(a.core, b.core);
  let levels = Math.max(GLOW_PEAK * gap(clamp01(a.glow), clamp01(b.glow)), gap(clamp01(a.core), clamp01(b.core)));
  BALLS.forEach((ball, i) => {
    const home = Math.hypot(ball.x, ball.y);
    const edge = (p: BotPose) =>
      home + Math.abs(p.push[i]) + Math.abs(p.dx[i]) + Math.abs(p.dy[i]) + ball.radius * p.scale[i];
    farthest = Math.max(farthest, edge(a), edge(b));
    const move = gap(a.push[i], b.push[i]) + gap(a.dx[i], b.dx[i]) + gap(a.dy[i], b.dy[i]);
    own = Math.max(own, move + ball.radius * gap(a.scale[i], b.scale[i]));
    levels = Math.max(levels, gap(a.alpha[i], b.alpha[i]));
  });
  // What moves the whole bot.
  const whole =
    SWAY_RATE * (SWAY_BOB + SWAY_TILT * farthest) * turnGap(a.rotation, b.rotation) +
    gap(a.liftY, b.liftY) +
    (farthest * gap(a.overall, b.overall)) / largest;
  const reach = (whole + own) * radius * largest;
  return reach < UNSEEN_MOVE_PX && levels * 255 < UNSEEN_LEVELS;
}

/** Device pixel ratio for the bot canvases, limited to 2. */
export function canvasScale(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  return Math.min(2, ratio);
}

/**
 * Sizes a canvas to a logical size at the device pixel ratio, only when the
 * pixel size changes, and returns its context scaled to logical pixels.
 */
export function fitCanvas(canvas: HTMLCanvasElement, width: number, height: number): CanvasRenderingContext2D | null {
  const scale = canvasScale();
  const pw = Math.max(1, Math.round(width * scale));
  const ph = Math.max(1, Math.round(height * scale));
  if (canvas.width !== pw || canvas.height !== ph) {
    canvas.width = pw;
    canvas.height = ph;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  const ctx = canvas.getContext("2d");
  ctx?.setTransform(scale, 0, 0, scale, 0, 0);
  return ctx;
}
