// How much a change of the glow's opacity can show on a bot whose balls are
// at home. The balls are opaque and drawn over the glow, one by one, each
// blending a pixel by the part of it that it covers; the glow's gradient is
// taken at the pixel's centre. So a pixel keeps of the glow its gradient
// there times, for every ball, the part of the pixel that ball leaves
// uncovered. The largest such weight over every place the pixel grid may lie
// bounds what a change of the glow's opacity does to any pixel.

import { BALLS } from "./shape";

/** The glow's disc, in units of the radius: its centre lies this far below the bot's... */
export const GLOW_OFFSET = 0.1;
/** ...and it reaches this far out. */
export const GLOW_REACH = 1.15;

/** Sub-samples per side of a pixel when measuring the part a ball covers. */
const SAMPLES = 16;
/** What the sub-samples may overstate of a ball's part of a pixel: a crossing edge meets at most 2 of them a row. */
const SAMPLE_SLACK = 1.5 / SAMPLES;
/** Pixel centres are tried a quarter of a pixel apart; what lies between is taken at its widest. */
const CENTRE_STEP_PX = 0.25;
/** Above this radius (px) the measure would cost more than it saves, and is not made. */
const MEASURED_UP_TO_PX = 16;

/**
 * The weight the margin bound gives: every pixel whose centre lies within
 * half a diagonal of the balls' outline counts in full.
 */
function marginWeight(radius: number): number {
  const margin = Math.SQRT1_2 / radius;
  const inner = BALLS.map((b) => ({ x: b.x, y: b.y, radius: b.radius - margin }));
  const covered = (x: number, y: number) => inner.some((d) => Math.hypot(x - d.x, y - d.y) < d.radius);
  if (!covered(0, GLOW_OFFSET)) return 1;
  let nearest = GLOW_REACH;
  for (const disc of inner) {
    if (disc.radius <= 0) continue;
    for (let k = 0; k < 720; k++) {
      const angle = (2 * Math.PI * k) / 720;
      const x = disc.x + disc.radius * Math.cos(angle);
      const y = disc.y + disc.radius * Math.sin(angle);
      if (inner.some((d) => d !== disc && Math.hypot(x - d.x, y - d.y) < d.radius)) continue;
      nearest = Math.min(nearest, Math.hypot(x, y - GLOW_OFFSET));
    }
  }
  return Math.max(0, 1 - nearest / GLOW_REACH);
}

/**
 * The part of the pixel centred at (x, y) (in radii), turned by `tilt`, that
 * the ball leaves uncovered at the least, for any centre up to `reach` (in
 * radii) from there: a sub-sample counts as covered only when it lies that
 * much inside the ball.
 */
function leftByBall(
  ball: (typeof BALLS)[number],
  x: number,
  y: number,
  radius: number,
  tilt: number,
  reach: number,
): number {
  const half = Math.SQRT1_2 / radius;
  const centre = Math.hypot(x - ball.x, y - ball.y);
  const inner = ball.radius - reach;
  if (centre - half >= inner) return 1;
  if (centre + half + reach <= ball.radius) return 0;
  const c = Math.cos(tilt);
  const s = Math.sin(tilt);
  let inside = 0;
  for (let i = 0; i < SAMPLES; i++) {
    for (let j = 0; j < SAMPLES; j++) {
      const u = (i + 0.5) / SAMPLES - 0.5;
      const v = (j + 0.5) / SAMPLES - 0.5;
      const px = x + (c * u + s * v) / radius;
      const py = y + (c * v - s * u) / radius;
      if (Math.hypot(px - ball.x, py - ball.y) < inner) inside += 1;
    }
  }
  return 1 - Math.max(0, inside / (SAMPLES * SAMPLES) - SAMPLE_SLACK);
}

/**
 * The largest weight of the glow in a pixel of a bot `radius` device pixels
 * across, its balls at home, over every offset of the pixel grid and the
 * tilts given (the grid lies turned against the bot by them).
 */
export function measuredGlowWeight(radius: number, tilts: readonly number[]): number {
  const step = CENTRE_STEP_PX / radius;
  // Every centre lies within this of one tried.
  const reach = step * Math.SQRT1_2;
  const centres: { x: number; y: number; gradient: number }[] = [];
  for (let x = -GLOW_REACH; x <= GLOW_REACH; x += step) {
    for (let y = GLOW_OFFSET - GLOW_REACH; y <= GLOW_OFFSET + GLOW_REACH; y += step) {
      // The gradient a centre nearby may have: a step moves it by at most this.
      const gradient = 1 - (Math.hypot(x, y - GLOW_OFFSET) - reach) / GLOW_REACH;
      if (gradient > 0) centres.push({ x, y, gradient: Math.min(1, gradient) });
    }
  }
  // Nearer the glow's centre the gradient is higher: once it is below the best
  // weight found, no centre further out can beat it.
  centres.sort((a, b) => b.gradient - a.gradient);
  let best = 0;
  for (const { x, y, gradient } of centres) {
    if (gradient <= best) break;
    for (const tilt of tilts) {
      let weight = gradient;
      for (const ball of BALLS) {
        weight *= leftByBall(ball, x, y, radius, tilt, reach);
        if (weight <= best) break;
      }
      best = Math.max(best, weight);
    }
  }
  return best;
}

const marginWeights = new Map<number, number>();
const measuredWeights = new Map<number, number>();

/**
 * The bound on the glow's weight for a bot `radius` device pixels across with
 * its balls at home: the measured one where it was made for that radius, else
 * the margin bound (never smaller).
 */
export function glowWeight(radius: number): number {
  if (!(radius > 2)) return 1;
  const measured = measuredWeights.get(radius);
  if (measured !== undefined) return measured;
  const key = Math.floor(radius * 50) / 50;
  let margin = marginWeights.get(key);
  if (margin === undefined) {
    // A smaller radius has the wider margin: its bound holds for the whole step.
    margin = marginWeight(key);
    marginWeights.set(key, margin);
  }
  return margin;
}

/**
 * Makes the measured bound for `radius` (a resting bot's size): a few tens of
 * milliseconds once per size, so it is asked for at rest and not while sizes
 * animate.
 */
export function measureGlowWeight(radius: number, tilts: readonly number[]): void {
  if (!(radius > 2) || radius > MEASURED_UP_TO_PX || measuredWeights.has(radius)) return;
  measuredWeights.set(radius, Math.min(glowWeight(radius), measuredGlowWeight(radius, tilts)));
}
