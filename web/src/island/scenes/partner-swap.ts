// The partner swap: when a mini bot is picked, the island's bot and the mini
// trade places along a small arc in half a second.

import { drawBot, fitCanvas } from "../../bot/draw";
import { easeInOutCubic, lerp } from "../../bot/easing";
import type { BotPose } from "../../bot/shape";
import { MINI_DIAMETER } from "./mini-grid";

export const SWAP_MS = 500;
export const SWAP_HEIGHT = 40;

export interface SwapRecord {
  /** Page clock (ms) at the pick. */
  startedAt: number;
  /** The partner that leaves the island for the slot, when the focus was a chat partner. */
  leaving: { id: string; palette: readonly string[] } | null;
  arrivingPalette: readonly string[];
  /** The slot's centre in island coordinates. */
  slot: { x: number; y: number };
}

/** Where the main bot is drawn this frame: centre and diameter. */
export interface BotPlace {
  x: number;
  y: number;
  diameter: number;
}

export interface SwapFrame {
  leaving: BotPlace;
  arriving: BotPlace;
}

/** Progress c of a swap at time now (ms), 0..1. */
export function swapProgress(record: SwapRecord, now: number): number {
  return Math.min(1, Math.max(0, (now - record.startedAt) / SWAP_MS));
}

/** The two bots' places at progress c: each moves between the main bot and the slot. */
export function swapFrame(record: SwapRecord, main: BotPlace, c: number): SwapFrame {
  const e = easeInOutCubic(c);
  const arc = 5 * Math.sin(Math.PI * c);
  const { slot } = record;
  return {
    leaving: {
      x: lerp(main.x, slot.x, e),
      y: lerp(main.y, slot.y, e) - arc,
      diameter: lerp(main.diameter, MINI_DIAMETER, e),
    },
    arriving: {
      x: lerp(slot.x, main.x, e),
      y: lerp(slot.y, main.y, e) + arc,
      diameter: lerp(MINI_DIAMETER, main.diameter, e),
    },
  };
}

export class PartnerSwap {
  record: SwapRecord | null = null;

  constructor(readonly canvas: HTMLCanvasElement) {}

  get running(): boolean {
    return this.record !== null;
  }

  start(record: SwapRecord): void {
    this.record = record;
    this.canvas.style.visibility = "";
  }

  /** Draws the frame on the swap canvas, as wide as the island (rounded up) and 40 px high. */
  draw(islandWidth: number, c: number, main: BotPlace, leavingPose: BotPose | null, arrivingPose: BotPose): void {
    const record = this.record;
    if (!record) return;
    const width = Math.ceil(islandWidth);
    const ctx = fitCanvas(this.canvas, width, SWAP_HEIGHT);
    if (!ctx) return;
    ctx.clearRect(0, 0, width, SWAP_HEIGHT);
    const frame = swapFrame(record, main, c);
    if (record.leaving && leavingPose) {
      const { x, y, diameter } = frame.leaving;
      drawBot(ctx, x, y, diameter, leavingPose, record.leaving.palette);
    }
    const { x, y, diameter } = frame.arriving;
    drawBot(ctx, x, y, diameter, arrivingPose, record.arrivingPalette);
  }

  /** Ends the swap and clears its canvas. */
  end(): void {
    this.record = null;
    const ctx = this.canvas.getContext("2d");
    ctx?.clearRect(0, 0, this.canvas.width, this.canvas.height);
    this.canvas.style.visibility = "hidden";
  }
}
