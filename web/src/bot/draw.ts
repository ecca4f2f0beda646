// Drawing the bot on a 2D canvas in any size and pose, and sizing its
// canvases. Sizes are logical pixels, angles radians.

import { defaultPalette } from "./colour";
import { clamp01 } from "./easing";
import { BALLS, CHEEK_COLOR, FACE_COLOR, FACE_DETAIL_MIN_RADIUS, type BotPose } from "./shape";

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

  const w = pose.rotation * 6;
  ctx.translate(x, y + (pose.liftY + 0.035 * Math.sin(w + 1.1)) * r);
  ctx.rotate(0.06 * Math.sin(w));

  if (pose.glow > 0.01) {
    const gradient = ctx.createRadialGradient(0, 0.1 * r, 0, 0, 0.1 * r, 1.15 * r);
    gradient.addColorStop(0, `rgba(255,255,255,${0.32 * clamp01(pose.glow)})`);
    gradient.addColorStop(1, "rgba(255,255,255,0)");
    ctx.fillStyle = gradient;
    disc(ctx, 0, 0.1 * r, 1.15 * r);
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
    const eyeHeight = Math.max(0.014, 0.11 * pose.core) * r;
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

/** Device pixel ratio for the bot canvases, limited to 2. */
export function canvasScale(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  return Math.min(2, ratio);
}

/**
 * Sizes a canvas to a logical size at the device pixel ratio, only when the
 * pixel size changes, and returns its context scaled to logical pixels.
 */
export function fitCanvas(
  canvas: HTMLCanvasElement,
  width: number,
  height: number,
): CanvasRenderingContext2D | null {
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
