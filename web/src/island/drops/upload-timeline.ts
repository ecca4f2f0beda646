// The drop animation's layout and clock: where the card, the bot and the bar
// sit on the 640 x 176 canvas, and when each phase starts on the animation's
// own clock (seconds). A drag's entry sets the clock to ENTRY_T_REF and the
// drop to T_DROP, so every later moment is a fixed time after the drop.

import { easeInCubic, easeInOutCubic, easeOutCubic } from "../../bot/easing";

export const uploadTimeline = {
  W: 640,
  ISL_H: 176,
  CARD_X: 10,
  CARD_Y: 42,
  CARD_W: 620,
  CARD_H: 124,
  CARD_R: 20,
  REST_X: 140,
  REST_Y: 104,
  D_BOX: 62,
  FOLLOW_MIN: 60,
  FOLLOW_MAX: 580,
  TEXT_X: 196,
  TEXT_Y: 94,
  BAR_X0: 46,
  BAR_X1: 520,
  BAR_Y: 118,
  CHOOSE_X: 60,
  CHOOSE_Y: 101,
  CHOOSE_D: 62,
  LOCK_IN: 60,
  LOCK_OUT: 90,
  MOUTH_AJAR: 0.2,
  MOUTH_OPEN: 0.42,
  MOUTH_MAX: 0.5,
  ENTRY_T_REF: 1.55,
  T_DROP: 1.95,
  T_SUCK_START: 2.03,
  T_SUCK_END: 2.33,
  T_CLOSE_END: 2.42,
  T_CHEW1: 2.6,
  T_CHEW_END: 2.88,
  T_SHRINK_END: 3.23,
  T_BAR_IN: 3,
  T_PROG_START: 3.25,
  DT: 1 / 240,
} as const;

/** The pointer must be slower than this (px/s) for the bot to lock onto the file. */
export const LOCK_MAX_SPEED = 180;
/** The simulation never lags the reference clock by more than this (s). */
export const MAX_BACKLOG = 2;
/** The file sheet hangs this far below the pointer (px). */
export const FILE_DROP_Y = 14;

/** The phases that depend on the upload duration D. */
export interface UploadPhases {
  progEnd: number;
  growStart: number;
  growEnd: number;
}

export function uploadPhases(duration: number): UploadPhases {
  const progEnd = uploadTimeline.T_PROG_START + duration;
  return { progEnd, growStart: progEnd + 0.25, growEnd: progEnd + 0.7 };
}

/** The progress bar's curve over s in 0..1: a quick start, a slow middle, a final rush. */
export function progressCurve(s: number): number {
  if (s < 0.4) return 0.6 * easeOutCubic(s / 0.4);
  if (s < 0.85) return 0.6 + 0.32 * easeInOutCubic((s - 0.4) / 0.45);
  return 0.92 + 0.08 * easeInCubic(Math.min(1, (s - 0.85) / 0.15));
}
