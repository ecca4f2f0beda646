// BotEngine: the bot's motion. It keeps the bot's time and effects (assembly,
// jump, scatter, bounces, pop, the drop-ready spread) and gives the pose of
// each moment. Times are seconds.

import { clamp01, easeInOutCubic, easeOutBack, easeOutCubic, wobble } from "./easing";
import { BALLS, neutralPose, providerBall, type BotPose } from "./shape";

/** Turns a pose into the assembly at progress p (0..1); returns the same pose. */
export function applyAssemble(pose: BotPose, p: number): BotPose {
  BALLS.forEach((b, i) => {
    const l = clamp01((p - 0.08 * i) / 0.68);
    const o = easeOutBack(l);
    const from = b.dir + 0.9;
    const distance = 3.2 * (1 - o);
    pose.dx[i] += Math.cos(from) * distance;
    pose.dy[i] += Math.sin(from) * distance;
    pose.alpha[i] *= clamp01(3 * l);
    pose.scale[i] *= 0.6 + 0.4 * clamp01(1.4 * l);
  });
  const c = clamp01((p - 0.72) / 0.28);
  pose.core *= c;
  pose.glow = pose.glow * c + 0.6 * Math.sin(Math.PI * c);
  return pose;
}

export const EFFECT_LENGTH = {
  assemble: 1.1,
  jump: 0.5,
  scatter: 1.25,
  bounce: 0.7,
  pop: 0.65,
} as const;

export const CLICK_WINDOW = 1.4;
export const TURN_PERIOD = 48;
export const ACTIVE_TURN_PERIOD = 4.8;
export const BREATH_PERIOD = 3.4;
export const BLINK_EVERY = 4.3;
export const BLINK_LENGTH = 0.16;

const ACTIVE_STATES = new Set(["working", "thinking", "searching"]);

/** Progress of an effect that started at `at` and lasts `length`, or null outside it. */
function progress(t: number, at: number, length: number): number | null {
  const q = (t - at) / length;
  return q >= 0 && q <= 1 ? q : null;
}

export interface BotEngineOptions {
  /** The mini bots turn faster and breathe faster while their task works. */
  showsActivity?: boolean;
  /** Called when three clicks scatter the balls. */
  onScatter?: () => void;
  /** Source of the scatter directions' randomness (0..1). */
  random?: () => number;
}

export class BotEngine {
  t = 0;
  rotation = 0;
  assembleAt = -Infinity;
  jumpAt = -Infinity;
  scatterAt = -Infinity;
  popAt = -Infinity;
  bounceAt = [-9, -9, -9, -9, -9];
  scatterDirs = BALLS.map((b) => b.dir);
  spread = 0;
  spreadTarget = 0;
  clicks: number[] = [];
  state = "idle";
  showsActivity: boolean;
  onScatter: (() => void) | undefined;
  private readonly random: () => number;

  constructor(options: BotEngineOptions = {}) {
    this.showsActivity = options.showsActivity ?? false;
    this.onScatter = options.onScatter;
    this.random = options.random ?? Math.random;
  }

  private active(): boolean {
    return this.showsActivity && ACTIVE_STATES.has(this.state);
  }

  update(dt: number): void {
    this.t += dt;
    const period = this.active() ? ACTIVE_TURN_PERIOD : TURN_PERIOD;
    this.rotation = (this.rotation + (2 * Math.PI * dt) / period) % (2 * Math.PI);
    this.spread += (this.spreadTarget - this.spread) * (1 - Math.exp(-9 * dt));
    if (Math.abs(this.spreadTarget - this.spread) < 0.001) this.spread = this.spreadTarget;
  }

  /** The pose `dt` seconds on, with the engine left where it is. */
  poseAfter(dt: number): BotPose {
    const { t, rotation, spread } = this;
    this.update(dt);
    const pose = this.pose();
    this.t = t;
    this.rotation = rotation;
    this.spread = spread;
    return pose;
  }

  animating(): boolean {
    const t = this.t;
    return (
      progress(t, this.assembleAt, EFFECT_LENGTH.assemble) !== null ||
      progress(t, this.jumpAt, EFFECT_LENGTH.jump) !== null ||
      progress(t, this.scatterAt, EFFECT_LENGTH.scatter) !== null ||
      progress(t, this.popAt, EFFECT_LENGTH.pop) !== null ||
      this.bounceAt.some((at) => progress(t, at, EFFECT_LENGTH.bounce) !== null) ||
      this.spread !== this.spreadTarget
    );
  }

  assemble(): void {
    this.assembleAt = this.t;
  }

  jump(): void {
    this.jumpAt = this.t;
  }

  pop(): void {
    this.popAt = this.t;
  }

  /** Bounces the provider's ball; a provider without a ball jumps instead. */
  bounceProvider(provider: string): void {
    if (!Object.hasOwn(providerBall, provider)) {
      this.jump();
      return;
    }
    this.bounceAt[providerBall[provider]] = this.t;
  }

  scatter(): void {
    this.scatterAt = this.t;
    this.scatterDirs = BALLS.map((b) => b.dir + (this.random() - 0.5) * 1.2);
  }

  /** Three clicks within 1.4 s scatter the balls and start a new count. */
  click(): void {
    const now = this.t;
    this.clicks = this.clicks.filter((at) => now - at <= CLICK_WINDOW);
    this.clicks.push(now);
    if (this.clicks.length >= 3) {
      this.clicks = [];
      this.scatter();
      this.onScatter?.();
    }
  }

  setDropReady(ready: boolean): void {
    this.spreadTarget = ready ? 1 : 0;
  }

  resetDropReady(): void {
    this.spread = 0;
    this.spreadTarget = 0;
  }

  /** A new state; entering "finished" makes the bot jump. */
  setState(state: string): void {
    if (state === this.state) return;
    this.state = state;
    if (state === "finished") this.jump();
  }

  pose(): BotPose {
    const t = this.t;
    const p = neutralPose();
    p.rotation = this.rotation;

    const breath = this.active() ? BREATH_PERIOD / 3 : BREATH_PERIOD;
    const b = 0.5 - 0.5 * Math.cos((2 * Math.PI * t) / breath);
    p.glow = 0.55 + 0.4 * b;

    const k = (((t % BLINK_EVERY) + BLINK_EVERY) % BLINK_EVERY) / BLINK_LENGTH;
    if (k < 1) p.core = 1 - 0.9 * Math.sin(Math.PI * k);

    const g = easeInOutCubic(clamp01(this.spread));
    for (let i = 0; i < 5; i++) p.push[i] += 0.16 * g;
    p.glow += 0.3 * g;

    for (let i = 0; i < 5; i++) {
      const q = progress(t, this.bounceAt[i], EFFECT_LENGTH.bounce);
      if (q === null) continue;
      const w = wobble(q);
      p.scale[i] *= 1 + 0.42 * w;
      p.push[i] += 0.12 * w;
    }

    const qs = progress(t, this.scatterAt, EFFECT_LENGTH.scatter);
    if (qs !== null) {
      const h = qs < 0.3 ? easeOutCubic(qs / 0.3) : 1 - easeOutBack(clamp01((qs - 0.45) / 0.55));
      for (let i = 0; i < 5; i++) {
        p.dx[i] += 1.5 * h * Math.cos(this.scatterDirs[i]);
        p.dy[i] += 1.5 * h * Math.sin(this.scatterDirs[i]);
        p.scale[i] *= 1 - 0.3 * h;
      }
      p.core *= 1 - 0.6 * clamp01(h);
      p.rotation += 0.8 * Math.sin(Math.PI * qs);
    }

    const qj = progress(t, this.jumpAt, EFFECT_LENGTH.jump);
    if (qj !== null) {
      p.liftY -= 0.45 * Math.sin(Math.PI * Math.min(1, qj / 0.8));
      if (qj > 0.75) p.overall *= 1 - 0.06 * Math.sin((Math.PI * (qj - 0.75)) / 0.25);
    }

    const qp = progress(t, this.popAt, EFFECT_LENGTH.pop);
    if (qp !== null) p.overall *= 1 + 0.38 * wobble(qp);

    const qa = progress(t, this.assembleAt, EFFECT_LENGTH.assemble);
    if (qa !== null) applyAssemble(p, qa);

    return p;
  }
}
