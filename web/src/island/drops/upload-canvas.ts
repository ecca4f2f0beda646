// UploadCanvas: draws the drop animation's frames on a 640 x 176 canvas in
// the island's upload layer: the card with its green wash, the marching drop
// frame, the drop text and tags, the progress bar with its check, the bot and
// the file it swallows. A transparent button over the card opens the file
// picker while the drop area is still shown.

import { defaultPalette } from "../../bot/colour";
import { drawBot, fitCanvas, type BotContext } from "../../bot/draw";
import { clamp01, easeInCubic, easeInOutCubic, easeOutCubic, lerp, span } from "../../bot/easing";
import { neutralPose } from "../../bot/shape";
import type { UploadFrame } from "./upload-frame";
import { FILE_DROP_Y, uploadTimeline as T } from "./upload-timeline";

export const UPLOAD_FONT = 'system-ui, "Segoe UI Variable Text", "Segoe UI", sans-serif';
export const DROP_TITLE = "Drop a file here, or click to choose";
export const DROP_TAGS = ["PDF", "Images", "Code", "Docs"] as const;

const SHEET_W = 34;
const SHEET_H = 42;
const SHEET_SLICES = 28;

/** The 2D context calls the drop animation uses. */
export type UploadContext = BotContext &
  Pick<
    CanvasRenderingContext2D,
    | "fillRect"
    | "clip"
    | "rect"
    | "closePath"
    | "lineTo"
    | "arcTo"
    | "scale"
    | "setLineDash"
    | "fillText"
    | "createLinearGradient"
    | "lineDashOffset"
    | "font"
    | "textAlign"
    | "textBaseline"
    | "lineJoin"
    | "shadowColor"
    | "shadowBlur"
    | "shadowOffsetY"
    | "filter"
  >;

/** A rounded rectangle path whose radius never exceeds half its width or height. */
export function roundRectPath(
  ctx: UploadContext,
  x: number,
  y: number,
  width: number,
  height: number,
  radius: number,
): void {
  const r = Math.max(0, Math.min(radius, width / 2, height / 2));
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + width, y, x + width, y + height, r);
  ctx.arcTo(x + width, y + height, x, y + height, r);
  ctx.arcTo(x, y + height, x, y, r);
  ctx.arcTo(x, y, x + width, y, r);
  ctx.closePath();
}

/** The width of a drop tag's pill: 6.5 px per letter plus 16. */
export const tagWidth = (tag: string): number => 6.5 * tag.length + 16;

/** The progress text: the rounded percentage, a blank and "%". */
export const percentText = (progress: number): string => `${Math.round(progress * 100)} %`;

/** The bar's leading glow width for a progress slope v (per second). */
export const leadingGlowWidth = (v: number): number => Math.min(34, Math.max(8, 8 + 40 * v));

function drawCard(ctx: UploadContext, wash: number): void {
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, T.W, T.ISL_H);
  roundRectPath(ctx, T.CARD_X, T.CARD_Y, T.CARD_W, T.CARD_H, T.CARD_R);
  ctx.clip();
  ctx.fillStyle = "#0D0E10";
  ctx.fillRect(T.CARD_X, T.CARD_Y, T.CARD_W, T.CARD_H);
  if (wash <= 0) return;
  const cx = T.CARD_X + T.CARD_W / 2;
  const cy = T.CARD_Y + T.CARD_H;
  const gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, 1.5 * T.CARD_H);
  gradient.addColorStop(0, `rgba(40,212,130,${0.9 * wash})`);
  gradient.addColorStop(0.55, `rgba(40,212,130,${0.3 * wash})`);
  gradient.addColorStop(1, "rgba(40,212,130,0)");
  ctx.fillStyle = gradient;
  ctx.fillRect(T.CARD_X, T.CARD_Y, T.CARD_W, T.CARD_H);
}

function drawZoneFrame(ctx: UploadContext, frame: UploadFrame, clock: number): void {
  ctx.save();
  ctx.globalAlpha = frame.zoneOpacity;
  ctx.strokeStyle = frame.zoneHighlighted ? "rgba(52,212,153,0.55)" : "rgba(255,255,255,0.14)";
  ctx.lineWidth = 1.5;
  ctx.setLineDash([6, 5]);
  ctx.lineDashOffset = -20 * clock;
  roundRectPath(ctx, T.CARD_X + 0.75, T.CARD_Y + 0.75, T.CARD_W - 1.5, T.CARD_H - 1.5, T.CARD_R - 0.5);
  ctx.stroke();
  ctx.restore();
}

function drawDropText(ctx: UploadContext, opacity: number): void {
  ctx.save();
  ctx.globalAlpha = opacity;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.font = `500 13px ${UPLOAD_FONT}`;
  ctx.fillStyle = "#D5D7DB";
  ctx.fillText(DROP_TITLE, T.TEXT_X, T.TEXT_Y - 4);
  ctx.font = `500 11px ${UPLOAD_FONT}`;
  const top = T.TEXT_Y + 9;
  let x = T.TEXT_X;
  for (const tag of DROP_TAGS) {
    const width = tagWidth(tag);
    ctx.fillStyle = "rgba(255,255,255,0.07)";
    roundRectPath(ctx, x, top, width, 18, 9);
    ctx.fill();
    ctx.fillStyle = "#B9BDC4";
    ctx.fillText(tag, x + 8, top + 9);
    x += width + 6;
  }
  ctx.restore();
}

function drawCheck(ctx: UploadContext, scale: number): void {
  ctx.save();
  ctx.translate(T.BAR_X1 - 8, T.BAR_Y - 30);
  ctx.scale(scale, scale);
  ctx.fillStyle = "#34D399";
  ctx.beginPath();
  ctx.arc(0, 0, 8, 0, Math.PI * 2);
  ctx.fill();
  ctx.strokeStyle = "#07130E";
  ctx.lineWidth = 2;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  ctx.moveTo(-3.6, 0.2);
  ctx.lineTo(-1, 2.8);
  ctx.lineTo(3.8, -2.6);
  ctx.stroke();
  ctx.restore();
}

function drawProgressBar(ctx: UploadContext, frame: UploadFrame, label: string): void {
  ctx.save();
  ctx.globalAlpha = Math.max(frame.barOpacity, 0.001);
  ctx.textBaseline = "middle";
  ctx.font = `500 12.5px ${UPLOAD_FONT}`;
  ctx.fillStyle = "#A9ADB5";
  ctx.textAlign = "left";
  ctx.fillText(`Uploading ${label}`, T.BAR_X0, T.BAR_Y - 30);
  if (frame.check > 0) {
    drawCheck(ctx, frame.check);
  } else {
    ctx.textAlign = "right";
    ctx.fillText(percentText(frame.progress), T.BAR_X1, T.BAR_Y - 30);
  }

  const top = T.BAR_Y - 3;
  ctx.fillStyle = "rgba(255,255,255,0.08)";
  roundRectPath(ctx, T.BAR_X0, top, (T.BAR_X1 - T.BAR_X0) * frame.barReveal, 6, 3);
  ctx.fill();

  const end = lerp(T.BAR_X0, T.BAR_X1, frame.progress);
  if (end > T.BAR_X0 + 1) {
    const fill = ctx.createLinearGradient(T.BAR_X0, 0, end, 0);
    const r = Math.round(lerp(52, 110, frame.flash));
    const g = Math.round(lerp(211, 231, frame.flash));
    const b = Math.round(lerp(153, 183, frame.flash));
    fill.addColorStop(0, "#1FA87A");
    fill.addColorStop(1, `rgb(${r},${g},${b})`);
    ctx.fillStyle = fill;
    roundRectPath(ctx, T.BAR_X0, top, end - T.BAR_X0, 6, 3);
    ctx.fill();
  }
  if (frame.progress > 0.01 && frame.progress < 1) {
    const width = leadingGlowWidth(frame.slope);
    const glow = ctx.createLinearGradient(end - width, 0, end, 0);
    glow.addColorStop(0, "rgba(52,212,153,0)");
    glow.addColorStop(1, "rgba(110,231,183,0.6)");
    ctx.filter = "blur(3px)";
    ctx.fillStyle = glow;
    ctx.fillRect(end - width, T.BAR_Y - 4, width, 8);
    ctx.filter = "none";
  }
  ctx.restore();
}

function drawUploadBot(ctx: UploadContext, frame: UploadFrame, clock: number): void {
  const pose = neutralPose();
  const b = 0.5 - 0.5 * Math.cos((2 * Math.PI * clock) / 3.4);
  const o = 0.16 * clamp01(frame.morph) + 0.5 * Math.max(0, frame.mouth);
  pose.rotation = (2 * Math.PI * clock) / 48 + frame.tilt;
  pose.push = pose.push.map(() => o);
  pose.core = 0.78 + 0.22 * b;
  pose.glow = 0.55 + 0.4 * b + 0.8 * o;
  ctx.save();
  ctx.translate(frame.x, frame.y + frame.hop);
  ctx.scale(frame.sx, frame.sy);
  drawBot(ctx, 0, 0, 0.95 * frame.diameter, pose, defaultPalette);
  ctx.restore();
}

/** The file sheet with its top edge centred at (cx, top). */
function drawSheet(ctx: UploadContext, cx: number, top: number, width: number, height: number, fold: number) {
  const left = cx - width / 2;
  const right = left + width;
  const r = Math.min(2, width / 2, height / 2);
  const f = Math.min(fold, width / 2, height / 2);
  ctx.save();
  ctx.shadowColor = "rgba(0,0,0,0.45)";
  ctx.shadowBlur = 8;
  ctx.shadowOffsetY = 3;
  ctx.fillStyle = "#F4F4F6";
  ctx.beginPath();
  ctx.moveTo(left + r, top);
  ctx.lineTo(right - f, top);
  ctx.lineTo(right, top + f);
  ctx.arcTo(right, top + height, left, top + height, r);
  ctx.arcTo(left, top + height, left, top, r);
  ctx.arcTo(left, top, right, top, r);
  ctx.closePath();
  ctx.fill();
  ctx.restore();

  ctx.fillStyle = "#D5D6DB";
  ctx.beginPath();
  ctx.moveTo(right - f, top);
  ctx.lineTo(right - f, top + f);
  ctx.lineTo(right, top + f);
  ctx.closePath();
  ctx.fill();

  ctx.fillStyle = "#3B82F5";
  const barHeight = 0.16 * height;
  roundRectPath(ctx, left + 0.18 * width, top + 0.58 * height - barHeight / 2, 0.64 * width, barHeight, 2);
  ctx.fill();
}

function drawParticles(ctx: UploadContext, frame: UploadFrame, from: { x: number; y: number }) {
  const mouth = frame.mouthRect;
  const to = { x: mouth.x + mouth.width / 2, y: mouth.y + 0.3 * mouth.height };
  for (let k = 0; k < 4; k++) {
    const p = span(frame.suck, 0.08 * k, 0.08 * k + 0.7);
    if (p <= 0 || p >= 1) continue;
    const angle = 0.6 + (k * Math.PI) / 2;
    const sx = from.x + 24 * Math.cos(angle);
    const sy = from.y + 24 * Math.sin(angle);
    ctx.globalAlpha = 1 - p;
    ctx.fillStyle = "rgb(52,212,153)";
    ctx.beginPath();
    ctx.arc(lerp(sx, to.x, p), lerp(sy, to.y, p) - 6 * Math.sin(Math.PI * p), lerp(2.2, 1.1, p), 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

function drawFile(ctx: UploadContext, frame: UploadFrame): void {
  const centre = { x: frame.pointer.x, y: frame.pointer.y + FILE_DROP_Y };
  const startTop = centre.y - SHEET_H / 2;
  const s = frame.suck;
  if (s <= 0) {
    ctx.save();
    ctx.globalAlpha = 0.92;
    drawSheet(ctx, centre.x, startTop, SHEET_W, SHEET_H, 8);
    ctx.restore();
    return;
  }

  const mouth = frame.mouthRect;
  const top = lerp(startTop, mouth.y - 2, easeInOutCubic(s));
  const heightScale = lerp(1.08, 0.55, easeInOutCubic(s));
  const widthScale = lerp(1, 0.55, easeInCubic(s));
  const cx = lerp(centre.x, mouth.x + mouth.width / 2, easeOutCubic(s));
  const sway = 0.1 * Math.sin(2 * Math.PI * s) * (1 - easeInCubic(s));
  const height = SHEET_H * heightScale;
  const band = height / SHEET_SLICES;
  const fold = 8 * Math.min(widthScale, heightScale);

  ctx.save();
  // Everything below the middle of the mouth is inside the bot.
  ctx.beginPath();
  ctx.rect(0, 0, T.W, mouth.y + mouth.height / 2);
  ctx.clip();
  ctx.translate(cx, top + height / 2);
  ctx.rotate(sway);
  for (let j = 0; j < SHEET_SLICES; j++) {
    const narrowTo = lerp(0.92, (0.22 * mouth.width) / SHEET_W, (j / SHEET_SLICES) ** 1.2);
    const factor = lerp(1, narrowTo, easeOutCubic(s)) * widthScale;
    const y0 = -height / 2 + j * band;
    ctx.save();
    ctx.beginPath();
    // A quarter pixel of overlap keeps seams from showing between slices.
    ctx.rect(-T.W, y0 - 0.25, 2 * T.W, band + 0.5);
    ctx.clip();
    drawSheet(ctx, 0, -height / 2, SHEET_W * factor, height, fold);
    ctx.restore();
  }
  ctx.restore();
  drawParticles(ctx, frame, centre);
}

/** Draws one frame; `clock` is the page clock in seconds and `label` the store's upload label. */
export function drawUploadFrame(ctx: UploadContext, frame: UploadFrame, clock: number, label: string): void {
  ctx.save();
  drawCard(ctx, frame.wash);
  if (frame.zoneOpacity > 0) drawZoneFrame(ctx, frame, clock);
  if (frame.zoneOpacity > 0 && frame.textOpacity > 0) drawDropText(ctx, frame.textOpacity);
  if (frame.barOpacity > 0 || frame.barReveal > 0) drawProgressBar(ctx, frame, label);
  drawUploadBot(ctx, frame, clock);
  if (frame.fileVisible) drawFile(ctx, frame);
  ctx.restore();
}

export interface UploadCanvasOptions {
  /** The text after "Uploading ". */
  label: () => string;
  /** The click target's action: the page's file picker. */
  onPick: () => void;
}

/** The drop animation's canvas and click target inside the island's upload layer. */
export class UploadCanvas {
  readonly canvas: HTMLCanvasElement;
  readonly clickTarget: HTMLButtonElement;

  constructor(
    readonly layer: HTMLElement,
    private readonly options: UploadCanvasOptions,
  ) {
    const doc = layer.ownerDocument;
    this.canvas = doc.createElement("canvas");
    this.canvas.className = "upload-canvas";
    this.clickTarget = doc.createElement("button");
    this.clickTarget.type = "button";
    this.clickTarget.className = "upload-pick";
    this.clickTarget.title = DROP_TITLE;
    this.clickTarget.setAttribute("aria-label", DROP_TITLE);
    this.clickTarget.hidden = true;
    this.clickTarget.addEventListener("click", () => this.options.onPick());
    layer.append(this.canvas, this.clickTarget);
  }

  /** Shows the layer (it fades in over 0.22 s) and draws the frame. */
  draw(frame: UploadFrame, clock: number): void {
    this.layer.classList.add("on");
    this.clickTarget.hidden = !frame.clickable;
    const ctx = fitCanvas(this.canvas, T.W, T.ISL_H);
    if (ctx) drawUploadFrame(ctx, frame, clock, this.options.label());
  }

  /** Fades the layer out and removes the click target. */
  hideButtons(): void {
    // Called on every frame: an attribute written again, even to its value,
    // makes the page restyle and the compositor draw a frame.
    if (this.layer.classList.contains("on")) this.layer.classList.remove("on");
    if (!this.clickTarget.hidden) this.clickTarget.hidden = true;
  }
}
