// The page's clock: time, timers and display frames. The controller and the
// state machine take one, so tests drive them with a fake.

export interface Clock {
  /** Milliseconds on the page clock. */
  now(): number;
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(id: number): void;
  /** Runs the callback at the next display refresh with the frame's time (ms). */
  requestFrame(callback: (now: number) => void): number;
}

export const pageClock: Clock = {
  now: () => performance.now(),
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (id) => window.clearTimeout(id),
  requestFrame: (callback) => window.requestAnimationFrame(callback),
};
