import { describe, expect, it } from "vitest";

import { GLOW_OFFSET, GLOW_REACH, glowWeight, measureGlowWeight } from "../../src/bot/glow-weight";
import { BALLS } from "../../src/bot/shape";

const SWAY_TILTS = [-0.06, 0, 0.06];

/**
 * The largest weight the glow has in any pixel of a bot `radius` px across,
 * its centre at (ox, oy) within a pixel and turned by `tilt` on the canvas: the
 * gradient at the pixel's centre times, for each ball drawn over it, the part
 * of the pixel the ball leaves (counted on 32 x 32 sub-samples).
 */
function largestPixelWeight(radius: number, ox: number, oy: number, tilt: number): number {
  const samples = 32;
  const [c, s] = [Math.cos(tilt), Math.sin(tilt)];
  // A canvas point (px from the bot's centre) in the bot's own units.
  const toBot = (x: number, y: number) => [(c * x + s * y) / radius, (c * y - s * x) / radius];
  const span = Math.ceil((GLOW_OFFSET + GLOW_REACH) * radius) + 2;
  let best = 0;
  for (let px = -span; px <= span; px++) {
    for (let py = -span; py <= span; py++) {
      const [cx, cy] = [px + 0.5 - ox, py + 0.5 - oy];
      const [gx, gy] = toBot(cx, cy);
      let weight = 1 - Math.hypot(gx, gy - GLOW_OFFSET) / GLOW_REACH;
      if (weight <= best) continue;
      for (const ball of BALLS) {
        let inside = 0;
        for (let i = 0; i < samples; i++) {
          for (let j = 0; j < samples; j++) {
            const [bx, by] = toBot(cx - 0.5 + (i + 0.5) / samples, cy - 0.5 + (j + 0.5) / samples);
            if (Math.hypot(bx - ball.x, by - ball.y) < ball.radius) inside++;
          }
        }
        weight *= 1 - inside / (samples * samples);
      }
      best = Math.max(best, weight);
    }
  }
  return best;
}

describe("the glow's weight past the balls at home", () => {
  it.each([6.5, 10, 13])("bounds every pixel of a %s px bot, at any offset and tilt", (radius) => {
    measureGlowWeight(radius, SWAY_TILTS);
    const bound = glowWeight(radius);
    let largest = 0;
    for (const [ox, oy] of [
      [0, 0],
      [0.25, 0.5],
      [0.5, 0.125],
      [0.8, 0.7],
    ]) {
      for (const tilt of [-0.06, -0.025, 0, 0.04, 0.06]) {
        largest = Math.max(largest, largestPixelWeight(radius, ox, oy, tilt));
      }
    }
    expect(largest).toBeLessThanOrEqual(bound);
    // Measured, the bound is well under the margin bound and not far above the pixels.
    expect(bound).toBeLessThan(0.9 * glowWeight(radius + 0.001));
    expect(bound).toBeLessThan(largest + 0.15);
  });

  it("is the margin bound until a size is measured, and for sizes too large to measure", () => {
    const unmeasured = glowWeight(7.25);
    measureGlowWeight(7.25, SWAY_TILTS);
    expect(glowWeight(7.25)).toBeLessThan(unmeasured);
    measureGlowWeight(40, SWAY_TILTS);
    expect(glowWeight(40)).toBe(glowWeight(40.001));
    expect(glowWeight(1.5)).toBe(1);
  });
});
