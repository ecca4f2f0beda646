// FrameLoop: the island's one frame loop. A request schedules a display frame
// unless one is scheduled already; each frame gets the time since the last
// one and says how the loop goes on: at once, at the pill's slower pace, or
// not until the next request.

import type { Clock } from "./clock";

/** The pill's pause between frames while nothing else moves. */
const PILL_FRAME_MS = 33;
/** A frame never steps further than this (s), however long the pause before it. */
const MAX_DT = 0.05;

/** "next": another frame at once; "pill": one after the pill's pause; "rest": none. */
export type FramePace = "next" | "pill" | "rest";

/** One frame: the frame's time (ms) and the seconds it steps. */
export type FrameStep = (now: number, dt: number) => FramePace;

export class FrameLoop {
  private frameRequested = false;
  private pillTimer: number | null = null;
  private lastFrame = 0;

  constructor(
    private readonly clock: Clock,
    private readonly step: FrameStep,
  ) {}

  /** Schedules a frame when none is scheduled; a waiting pill pause ends. */
  request(): void {
    if (this.frameRequested) return;
    if (this.pillTimer !== null) {
      this.clock.clearTimeout(this.pillTimer);
      this.pillTimer = null;
    }
    this.frameRequested = true;
    this.clock.requestFrame((now) => this.frame(now));
  }

  /** A frame is scheduled, or the pill's pause is being waited out. */
  get running(): boolean {
    return this.frameRequested || this.pillTimer !== null;
  }

  private frame(now: number): void {
    this.frameRequested = false;
    const dt = Math.min(MAX_DT, Math.max(0, (now - this.lastFrame) / 1000));
    this.lastFrame = now;
    const pace = this.step(now, dt);
    if (pace === "next") {
      this.request();
    } else if (pace === "pill") {
      // The pill keeps drawing at a slower pace, so the bots keep turning.
      this.pillTimer = this.clock.setTimeout(() => {
        this.pillTimer = null;
        this.request();
      }, PILL_FRAME_MS);
    }
  }
}
