// The auto-close field's rule: what the user typed becomes a number of seconds.

export const AUTO_CLOSE_MIN = 5;
export const AUTO_CLOSE_MAX = 120;
export const AUTO_CLOSE_FALLBACK = 15;

/** Not a number, or 0, gives 15; the rest is held to 5..120, fractions kept. */
export function clampAutoClose(entered: number): number {
  const seconds = Number.isNaN(entered) || entered === 0 ? AUTO_CLOSE_FALLBACK : entered;
  return Math.min(AUTO_CLOSE_MAX, Math.max(AUTO_CLOSE_MIN, seconds));
}

/** The field's text: "" or anything that is not a number counts as 0. */
export function autoCloseFromField(text: string): number {
  return clampAutoClose(Number(text.trim()));
}
