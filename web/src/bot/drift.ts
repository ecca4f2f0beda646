// When a resting bot's drift (its turning, breathing and blinking, which go on
// with the engine's time alone) next shows on its canvas: until then a frame
// would draw nothing that differs, so none is needed.

import { drawsAlike, measureRestingGlow } from "./draw";
import type { BotEngine } from "./engine";
import type { BotPose } from "./shape";

/**
 * The seconds ahead, a whole number of `step`s, at which the engine's pose
 * first stops drawing alike `shown` (the pose on the canvas, of a bot
 * `radius` logical pixels across at `pixelRatio`), or `limit` when it does not
 * before then. Only the engine's time moves meanwhile: ask while nothing else
 * about the bot changes.
 */
export function nextShownChange(
  engine: BotEngine,
  shown: BotPose,
  radius: number,
  pixelRatio: number,
  step: number,
  limit: number,
): number {
  measureRestingGlow(radius * shown.overall, pixelRatio);
  for (let k = 1; k * step < limit; k++) {
    if (!drawsAlike(shown, engine.poseAfter(k * step), radius, pixelRatio)) return k * step;
  }
  return limit;
}
