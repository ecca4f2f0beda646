import type { Clock } from "../../src/island/clock";

interface Timer {
  id: number;
  at: number;
  callback: () => void;
}

/**
 * A page clock that moves only when told: timers run at their time, and
 * requested frames run at the next display refresh (every 1000/60 ms).
 */
export class FakeClock implements Clock {
  time = 0;
  readonly refresh = 1000 / 60;
  frames = 0;
  private nextId = 1;
  private timers: Timer[] = [];
  private frameCallbacks: ((now: number) => void)[] = [];

  now(): number {
    return this.time;
  }

  setTimeout(callback: () => void, ms: number): number {
    const id = this.nextId++;
    this.timers.push({ id, at: this.time + Math.max(0, ms), callback });
    return id;
  }

  clearTimeout(id: number): void {
    this.timers = this.timers.filter((t) => t.id !== id);
  }

  requestFrame(callback: (now: number) => void): number {
    this.frameCallbacks.push(callback);
    return this.nextId++;
  }

  get frameRequested(): boolean {
    return this.frameCallbacks.length > 0;
  }

  /** Moves the clock by ms, running timers and frames in time order. */
  advance(ms: number): void {
    const end = this.time + ms;
    for (;;) {
      const timer = this.timers.reduce<Timer | null>((a, t) => (a && a.at <= t.at ? a : t), null);
      const vsync = this.frameCallbacks.length
        ? (Math.floor(this.time / this.refresh + 1e-9) + 1) * this.refresh
        : Infinity;
      const next = Math.min(timer?.at ?? Infinity, vsync);
      if (next > end) break;
      this.time = next;
      if (timer && timer.at === next) {
        this.timers = this.timers.filter((t) => t !== timer);
        timer.callback();
      } else {
        const callbacks = this.frameCallbacks;
        this.frameCallbacks = [];
        this.frames++;
        for (const callback of callbacks) callback(next);
      }
    }
    this.time = end;
  }

  /** Moves the clock to an absolute time (ms). */
  advanceTo(time: number): void {
    this.advance(Math.max(0, time - this.time));
  }
}
