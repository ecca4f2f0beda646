// UploadSequence: the drop animation's state and physics. The bot follows a
// dragged file with springs, locks onto it when the pointer slows down near
// it, swallows it at the drop and turns into a progress bar. The physics run
// at a fixed 240 Hz step on the animation's own clock, which follows the wall
// clock but never lags it by more than 2 s, so a stalled page does not replay
// a long backlog.

import { easeInCubic, lerp, span } from "../../bot/easing";
import { uploadFrame, type UploadFrame, type UploadState } from "./upload-frame";
import { FILE_DROP_Y, LOCK_MAX_SPEED, MAX_BACKLOG, uploadTimeline as T } from "./upload-timeline";

/** A value that follows a target like a damped spring (value and velocity). */
export class FollowSpring {
  constructor(
    public value = 0,
    public velocity = 0,
  ) {}

  set(value: number): void {
    this.value = value;
    this.velocity = 0;
  }

  step(target: number, period: number, damping: number, dt: number): void {
    const k = ((2 * Math.PI) / period) ** 2;
    const acceleration = k * (target - this.value) - 2 * damping * Math.sqrt(k) * this.velocity;
    this.velocity += acceleration * dt;
    this.value += this.velocity * dt;
  }
}

/** Wall-clock seconds. */
export type Clock = () => number;

const wallClock: Clock = () => performance.now() / 1000;

export class UploadSequence {
  active = false;
  pointer = { x: 0, y: 0 };
  private previous = { x: 0, y: 0 };
  private previousAt = 0;
  /** The pointer's speed, px/s. */
  speed = 0;
  private entryAt = 0;
  private dropAt: number | null = null;
  private duration = 2.4;
  /** The simulated clock. */
  t = 0;
  readonly x = new FollowSpring(T.REST_X);
  readonly y = new FollowSpring(T.REST_Y);
  readonly mouth = new FollowSpring(0);
  tilt = 0;
  locked = false;
  lockAt = -9;
  entered = -9;

  constructor(private readonly now: Clock = wallClock) {}

  /** A drag enters the island with the pointer at (x, y). */
  enterZone(x: number, y: number): void {
    const now = this.now();
    this.pointer = { x, y };
    this.previous = { x, y };
    this.previousAt = now;
    this.speed = 0;
    this.t = T.ENTRY_T_REF;
    this.entered = T.ENTRY_T_REF;
    this.x.set(T.REST_X);
    this.y.set(T.REST_Y);
    this.mouth.set(0);
    this.tilt = 0;
    this.locked = false;
    this.lockAt = -9;
    this.entryAt = now;
    this.dropAt = null;
    this.active = true;
  }

  /** A pointer report before the drop. */
  updateCursor(x: number, y: number): void {
    if (this.dropAt !== null) return;
    const now = this.now();
    const elapsed = now - this.previousAt;
    this.pointer = { x, y };
    if (elapsed > 0.001) {
      this.speed = Math.hypot(x - this.previous.x, y - this.previous.y) / elapsed;
      this.previous = { x, y };
      this.previousAt = now;
    }
  }

  /** The drop, with the upload duration D (s) of its progress phase. */
  performDrop(duration: number): void {
    this.duration = duration;
    this.dropAt = this.now();
    this.t = T.T_DROP;
  }

  deactivate(): void {
    this.active = false;
    this.dropAt = null;
  }

  get dropped(): boolean {
    return this.dropAt !== null;
  }

  /** Wall-clock seconds since the drop; 0 before it. */
  secondsSinceDrop(): number {
    return this.dropAt === null ? 0 : this.now() - this.dropAt;
  }

  /** The clock the simulation catches up with. */
  referenceClock(): number {
    if (!this.active) return 0;
    if (this.dropAt === null) return T.ENTRY_T_REF + (this.now() - this.entryAt);
    return T.T_DROP + (this.now() - this.dropAt);
  }

  /** Simulates up to the reference clock and gives the frame to draw. */
  frame(): UploadFrame {
    const reference = this.referenceClock();
    if (reference - this.t > MAX_BACKLOG) this.t = reference - MAX_BACKLOG;
    // A remainder below a microsecond is left for the next frame.
    while (reference - this.t > 1e-6) {
      const dt = Math.min(T.DT, reference - this.t);
      this.t += dt;
      this.step(dt);
    }
    const h = this.dropped ? reference : Math.min(reference, T.T_DROP - T.DT);
    return uploadFrame(this.state(), h);
  }

  private state(): UploadState {
    return {
      dropped: this.dropped,
      bx: this.x.value,
      by: this.y.value,
      mouth: this.mouth.value,
      tilt: this.tilt,
      lockAt: this.lockAt,
      entered: this.entered,
      clock: this.t,
      duration: this.duration,
      pointer: this.pointer,
    };
  }

  private step(dt: number): void {
    const clock = this.t;
    const before = !this.dropped;
    if (before) {
      const d = Math.hypot(this.x.value - this.pointer.x, this.y.value - (this.pointer.y + FILE_DROP_Y));
      if (!this.locked && d < T.LOCK_IN && this.speed < LOCK_MAX_SPEED) {
        this.locked = true;
        this.lockAt = clock;
      } else if (this.locked && d > T.LOCK_OUT) {
        this.locked = false;
      }
      const targetX = Math.min(T.FOLLOW_MAX, Math.max(T.FOLLOW_MIN, this.pointer.x));
      const [period, damping] = this.locked ? [0.18, 0.75] : [0.35, 0.7];
      this.x.step(targetX, period, damping, dt);
      this.y.step(T.REST_Y, period, damping, dt);
    }

    const tiltTarget = before ? Math.min(0.18, Math.max(-0.18, this.x.velocity * 0.0015)) : 0;
    this.tilt += (tiltTarget - this.tilt) * (1 - 0.0005 ** dt);

    if (!before && clock >= T.T_SUCK_END) {
      const closing = easeInCubic(span(clock, T.T_SUCK_END, T.T_CLOSE_END));
      this.mouth.value = Math.max(0, lerp(T.MOUTH_MAX, 0, closing));
    } else {
      const target = !before ? T.MOUTH_MAX : this.locked ? T.MOUTH_OPEN : T.MOUTH_AJAR;
      this.mouth.step(target, 0.25, 0.6, dt);
      if (this.mouth.value < 0) this.mouth.value = 0;
    }
  }
}
