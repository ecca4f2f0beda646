// The island's motion: damped springs sub-stepped at 240 Hz, so that the
// motion does not depend on the frame rate, and the timed ease curve of the
// shrinking shape.

export const SPRING_PERIOD = 0.5;
export const SPRING_DAMPING = 0.72;
export const SHRINK_MS = 340;
const SUB_STEP = 1 / 240;

export class Spring {
  value: number;
  target: number;
  velocity = 0;
  omega = 0;
  zeta = 0;

  constructor(value: number, period = SPRING_PERIOD, damping = SPRING_DAMPING) {
    this.value = value;
    this.target = value;
    this.configure(period, damping);
  }

  set(value: number): void {
    this.value = value;
    this.target = value;
    this.velocity = 0;
  }

  configure(period: number, damping: number): void {
    this.omega = (2 * Math.PI) / period;
    this.zeta = damping;
  }

  /** Advances by dt seconds in equal sub-steps of at most 1/240 s, velocity first. */
  step(dt: number): void {
    // The tolerance keeps a 1/60 s frame at four sub-steps despite rounding.
    const n = Math.max(1, Math.ceil(dt / SUB_STEP - 1e-9));
    const h = dt / n;
    for (let i = 0; i < n; i++) {
      const acceleration =
        this.omega * this.omega * (this.target - this.value) - 2 * this.zeta * this.omega * this.velocity;
      this.velocity += acceleration * h;
      this.value += this.velocity * h;
    }
  }

  settled(): boolean {
    return Math.abs(this.target - this.value) < 0.01 && Math.abs(this.velocity) < 0.05;
  }
}

// The timing curve cubic-bezier(0.45, 0, 0.2, 1).
const bezierX = (u: number) => 3 * (1 - u) ** 2 * u * 0.45 + 3 * (1 - u) * u * u * 0.2 + u ** 3;
const bezierY = (u: number) => 3 * (1 - u) * u * u + u ** 3;

/** The ease of the shrinking curve at progress p (0..1), found by 12 halvings. */
export function ease(p: number): number {
  let lo = 0;
  let hi = 1;
  let u = p;
  for (let i = 0; i < 12; i++) {
    if (bezierX(u) < p) lo = u;
    else hi = u;
    u = (lo + hi) / 2;
  }
  return bezierY(u);
}

export type AnimatorMode = "idle" | "spring" | "curve";

/** A value moved either by its own spring or by the timed curve. Times in ms. */
export class Animator {
  readonly spring: Spring;
  mode: AnimatorMode = "idle";
  private curveFrom = 0;
  private curveTo = 0;
  private curveStart = 0;
  private curveDuration = SHRINK_MS;

  constructor(value: number) {
    this.spring = new Spring(value);
  }

  get value(): number {
    return this.spring.value;
  }

  get animating(): boolean {
    return this.mode !== "idle";
  }

  springTo(target: number, period = SPRING_PERIOD, damping = SPRING_DAMPING): void {
    this.spring.configure(period, damping);
    this.spring.target = target;
    this.mode = "spring";
  }

  curveTowards(target: number, now: number, duration = SHRINK_MS): void {
    this.curveFrom = this.spring.value;
    this.curveTo = target;
    this.curveStart = now;
    this.curveDuration = duration;
    this.spring.velocity = 0;
    this.spring.target = target;
    this.mode = "curve";
  }

  /** dt in seconds, now in ms. */
  step(dt: number, now: number): void {
    if (this.mode === "spring") {
      this.spring.step(dt);
      if (this.spring.settled()) {
        this.spring.value = this.spring.target;
        this.spring.velocity = 0;
        this.mode = "idle";
      }
    } else if (this.mode === "curve") {
      const p = Math.min(1, Math.max(0, (now - this.curveStart) / this.curveDuration));
      this.spring.value = this.curveFrom + (this.curveTo - this.curveFrom) * ease(p);
      if (p >= 1) {
        // Twelve halvings leave ease(1) a hair below 1: the curve lands exactly.
        this.spring.value = this.curveTo;
        this.spring.velocity = 0;
        this.mode = "idle";
      }
    }
  }
}
