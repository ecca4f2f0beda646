// FrameLoop: the island's one frame loop. A request schedules a display frame
// unless one is scheduled already; each frame gets the time since the last
// one and says how the loop goes on: at the next refresh, not before a given
// time (until then a frame would draw nothing that differs), or not until the
// next request. The frame that ends a rest runs at its time, without waiting
// for a refresh: it only redraws the resting bots' canvases, which reach the
// screen by themselves, and what else it changes shows at the next refresh.

import type { Clock } from "./clock";

/** A frame never steps further than this (s) beyond the rest it asked for. */
const MAX_DT = 0.05;

/**
 * "next": another frame at the next refresh; `wakeAt`: the page time (ms) of
 * the next frame that would draw something new, the loop rests until then;
 * "rest": none until a request.
 */
export type FramePace = "next" | "rest" | { wakeAt: number };

/** One frame: the frame's time (ms) and the seconds it steps. */
export type FrameStep = (now: number, dt: number) => FramePace;

export class FrameLoop {
  private frameRequested = false;
  private wakeTimer: number | null = null;
  private lastFrame = 0;
  /** The end of the rest the last frame asked for: the frames it stands in for. */
  private restUntil = 0;

  constructor(
    private readonly clock: Clock,
    private readonly step: FrameStep,
  ) {}

  /** Schedules a frame when none is scheduled; a rest ends. */
  request(): void {
    if (this.frameRequested) return;
    if (this.wakeTimer !== null) {
      this.clock.clearTimeout(this.wakeTimer);
      this.wakeTimer = null;
    }
    this.frameRequested = true;
    this.clock.requestFrame((now) => this.frame(now));
  }

  /** A frame is scheduled, or a rest is being waited out. */
  get running(): boolean {
    return this.frameRequested || this.wakeTimer !== null;
  }

  private frame(now: number): void {
    this.frameRequested = false;
    const dt = this.stepFor(now);
    this.lastFrame = now;
    this.restUntil = now;
    const pace = this.step(now, dt);
    if (pace === "next") {
      this.request();
    } else if (pace !== "rest") {
      this.restUntil = Math.max(now, pace.wakeAt);
      this.wakeTimer = this.clock.setTimeout(() => {
        this.wakeTimer = null;
        this.frame(this.clock.now());
      }, this.restUntil - now);
    }
  }

  /**
   * The seconds a frame at `now` steps: the time since the last frame, where
   * a rest that frame asked for counts in full (it stands for the frames that
   * would have drawn nothing new) and a delay beyond it as at most MAX_DT.
   */
  private stepFor(now: number): number {
    const rested = Math.max(0, Math.min(now, this.restUntil) - this.lastFrame);
    const late = Math.max(0, now - Math.max(this.lastFrame, this.restUntil));
    return rested / 1000 + Math.min(MAX_DT, late / 1000);
  }
}
