// One frame of the drop animation as numbers: where the bot is and how it is
// squashed, how far its mouth is open, where the file is and how far it has
// been sucked in, and how much of the zone, the text and the progress bar
// shows. Pure: computed from the simulated state at a clock value.

import { clamp01, easeInOutCubic, easeOutBack, easeOutCubic, lerp, span } from "../../bot/easing";
import { progressCurve, uploadPhases, uploadTimeline as T } from "./upload-timeline";

/** The simulated state a frame is computed from. */
export interface UploadState {
  /** The drop has happened. */
  dropped: boolean;
  /** The bot's spring position and mouth opening. */
  bx: number;
  by: number;
  mouth: number;
  tilt: number;
  /** The clock when the bot last locked onto the file (-9 when never) and when the drag entered. */
  lockAt: number;
  entered: number;
  /** The simulated clock (not limited before the drop); the lock's hop runs on it. */
  clock: number;
  /** The upload duration D of this drop. */
  duration: number;
  /** The pointer within the island. */
  pointer: { x: number; y: number };
}

export interface MouthRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface UploadFrame {
  /** The clock value the frame shows. */
  h: number;
  dropped: boolean;
  x: number;
  y: number;
  diameter: number;
  sx: number;
  sy: number;
  hop: number;
  tilt: number;
  /** How far the bot is a drop-catcher, 0..1.08. */
  morph: number;
  mouth: number;
  mouthRect: MouthRect;
  pointer: { x: number; y: number };
  fileVisible: boolean;
  suck: number;
  zoneHighlighted: boolean;
  zoneOpacity: number;
  textOpacity: number;
  barReveal: number;
  barOpacity: number;
  progress: number;
  /** The progress's slope per second. */
  slope: number;
  flash: number;
  check: number;
  wash: number;
  /** The click target over the card is present. */
  clickable: boolean;
}

/** The bar's progress at clock h. */
export function progressAt(h: number, duration: number): number {
  if (h < T.T_PROG_START) return 0;
  return progressCurve(span(h, T.T_PROG_START, uploadPhases(duration).progEnd));
}

/** The progress's slope per second, measured over the last 0.01 s. */
export function progressSlope(h: number, duration: number): number {
  return (progressAt(h, duration) - progressAt(h - 0.01, duration)) / 0.01;
}

function morphAt(h: number, entered: number, growStart: number, growEnd: number): number {
  let m: number;
  if (h < T.T_CHEW_END) m = easeOutBack(span(h, entered, entered + 0.38));
  else if (h < growStart) m = 1 - easeOutCubic(span(h, T.T_CHEW_END, T.T_SHRINK_END));
  else m = easeOutBack(span(h, growStart, growEnd));
  return Math.min(1.08, Math.max(0, m));
}

interface Placement {
  x: number;
  y: number;
  diameter: number;
}

function placementAt(h: number, s: UploadState, progress: number): Placement {
  const { progEnd, growStart, growEnd } = uploadPhases(s.duration);
  if (h >= growStart) {
    const g = span(h, growStart, growEnd);
    const e = easeInOutCubic(g);
    return {
      x: lerp(T.BAR_X1, T.CHOOSE_X, e),
      y: lerp(T.BAR_Y, T.CHOOSE_Y, e),
      diameter: lerp(14, T.CHOOSE_D, easeOutBack(g)),
    };
  }
  if (h >= progEnd) {
    return { x: T.BAR_X1, y: T.BAR_Y - 8 * Math.sin(Math.PI * span(h, progEnd, progEnd + 0.2)), diameter: 14 };
  }
  if (h >= T.T_PROG_START) return { x: lerp(T.BAR_X0, T.BAR_X1, progress), y: T.BAR_Y, diameter: 14 };
  if (h >= T.T_CHEW_END) {
    const e = easeInOutCubic(span(h, T.T_CHEW_END, T.T_SHRINK_END));
    return { x: lerp(s.bx, T.BAR_X0, e), y: lerp(s.by, T.BAR_Y, e), diameter: lerp(T.D_BOX, 14, e) };
  }
  return { x: s.bx, y: s.by, diameter: T.D_BOX };
}

/** Eases from `from` to `to` between two times, picking the value at h. */
function segment(h: number, a: number, b: number, from: number, to: number, ease: (t: number) => number) {
  return lerp(from, to, ease(span(h, a, b)));
}

/** The bot's squash and stretch (x and y scale) at clock h. */
export function squashAt(h: number, duration: number): { sx: number; sy: number } {
  const { progEnd, growStart, growEnd } = uploadPhases(duration);
  const gulp1 = T.T_SUCK_END + 0.07;
  const gulp2 = T.T_SUCK_END + 0.2;
  if (h < T.T_DROP) return { sx: 1, sy: 1 };
  if (h < T.T_SUCK_START) {
    const b = easeOutCubic(span(h, T.T_DROP, T.T_SUCK_START));
    return { sx: lerp(1, 1.06, b), sy: lerp(1, 0.92, b) };
  }
  if (h < T.T_SUCK_END) {
    const b = easeInOutCubic(span(h, T.T_SUCK_START, T.T_SUCK_END));
    return { sx: lerp(1.06, 0.97, b), sy: lerp(0.92, 1.06, b) };
  }
  if (h < T.T_CHEW1) {
    // The gulp: a quick squash, an overshoot, then rest.
    if (h < gulp1) {
      return {
        sx: segment(h, T.T_SUCK_END, gulp1, 0.97, 1.14, easeOutCubic),
        sy: segment(h, T.T_SUCK_END, gulp1, 1.06, 0.82, easeOutCubic),
      };
    }
    if (h < gulp2) {
      return {
        sx: segment(h, gulp1, gulp2, 1.14, 0.95, easeOutCubic),
        sy: segment(h, gulp1, gulp2, 0.82, 1.1, easeOutCubic),
      };
    }
    return {
      sx: segment(h, gulp2, T.T_CHEW1, 0.95, 1, easeInOutCubic),
      sy: segment(h, gulp2, T.T_CHEW1, 1.1, 1, easeInOutCubic),
    };
  }
  if (h < T.T_CHEW_END) {
    const b = ((h - T.T_CHEW1) / 0.14) % 1;
    const w = Math.sin(Math.PI * b);
    return { sx: 1 + 0.03 * w, sy: 1 - 0.05 * w };
  }
  if (h < T.T_SHRINK_END) {
    const w = Math.sin(Math.PI * span(h, T.T_CHEW_END, T.T_SHRINK_END));
    return { sx: 1 - 0.06 * w, sy: 1 + 0.12 * w };
  }
  if (h >= T.T_PROG_START && h < progEnd) {
    const B = clamp01(0.18 * progressSlope(h, duration));
    return { sx: 1 + 0.25 * B, sy: 1 - 0.15 * B };
  }
  if (h >= growStart && h < growEnd) {
    return { sx: 1, sy: 1 + 0.06 * Math.sin(Math.PI * span(h, growStart, growEnd)) };
  }
  return { sx: 1, sy: 1 };
}

export function mouthRectOf(
  x: number,
  y: number,
  diameter: number,
  morph: number,
  mouth: number,
  sx: number,
  sy: number,
): MouthRect {
  const R = diameter / 2 / 1.04;
  const w = clamp01(morph);
  const M = R * (1.04 - 0.04 * w);
  const K = R * (0.97 - 0.03 * w);
  const W = 2 * M - 0.24 * R;
  return {
    x: x - (W * sx) / 2,
    y: y + (0.1 * R - K) * sy,
    width: W * sx,
    height: mouth * R * w * sy,
  };
}

/** The frame at clock h (the caller limits h to just short of the drop before it). */
export function uploadFrame(s: UploadState, h: number): UploadFrame {
  const { progEnd, growStart, growEnd } = uploadPhases(s.duration);
  const progress = progressAt(h, s.duration);
  const slope = progressSlope(h, s.duration);
  const morph = morphAt(h, s.entered, growStart, growEnd);
  const { x, y, diameter } = placementAt(h, s, progress);
  const { sx, sy } = squashAt(h, s.duration);
  // The hop at a lock runs on the simulated clock: the shown clock stands
  // still just short of the drop while the user hovers, and a hop measured on
  // it would never play after the first 0.4 s of a drag.
  const hop = !s.dropped && s.lockAt >= 0 ? -5 * Math.sin(Math.PI * span(s.clock, s.lockAt, s.lockAt + 0.15)) : 0;

  const zoneHighlighted = h >= s.entered && h < T.T_CHEW_END;
  const zoneOpacity = 1 - span(h, T.T_CHEW_END, T.T_CHEW_END + 0.2);
  const textOpacity = zoneOpacity * (!s.dropped && x > T.TEXT_X - 40 ? 0.25 : 1);

  const barFade = 1 - span(h, growStart, growStart + 0.2);
  const barReveal = easeOutCubic(span(h, T.T_BAR_IN, T.T_BAR_IN + 0.25)) * barFade;
  const barOpacity = span(h, T.T_BAR_IN + 0.05, T.T_BAR_IN + 0.25) * barFade;

  const afterEnd = h >= progEnd;
  const flash = afterEnd ? Math.sin(Math.PI * span(h, progEnd, progEnd + 0.3)) : 0;
  const check = afterEnd ? easeOutBack(span(h, progEnd, progEnd + 0.25)) : 0;

  let wash = zoneHighlighted ? 0.22 : 0;
  if (h >= T.T_PROG_START) {
    const ring = afterEnd ? 0.2 * Math.sin(Math.PI * span(h, progEnd, progEnd + 0.4)) : 0;
    wash = Math.max(wash, (0.5 * progress + ring) * (1 - span(h, growEnd, growEnd + 0.6)));
  }

  return {
    h,
    dropped: s.dropped,
    x,
    y,
    diameter,
    sx,
    sy,
    hop,
    tilt: s.tilt,
    morph,
    mouth: s.mouth,
    mouthRect: mouthRectOf(x, y + hop, diameter, morph, s.mouth, sx, sy),
    pointer: { ...s.pointer },
    fileVisible: h < T.T_SUCK_END,
    suck: span(h, T.T_SUCK_START, T.T_SUCK_END),
    zoneHighlighted,
    zoneOpacity,
    textOpacity,
    barReveal,
    barOpacity,
    progress,
    slope,
    flash,
    check,
    wash,
    clickable: !s.dropped && zoneOpacity > 0.5,
  };
}
