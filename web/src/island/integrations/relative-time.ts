// How long ago something happened, as the cards show it.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/**
 * The age of a time (milliseconds since 1970, or a date text) at `now`:
 * "just now" under a minute, then whole minutes "m", hours "h" or days "d";
 * an unreadable time gives "".
 */
export function relativeTime(value: unknown, now: number = Date.now()): string {
  const at = typeof value === "number" ? value : typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(at)) return "";
  const age = now - at;
  if (age < MINUTE) return "just now";
  if (age < HOUR) return `${Math.floor(age / MINUTE)}m`;
  if (age < DAY) return `${Math.floor(age / HOUR)}h`;
  return `${Math.floor(age / DAY)}d`;
}
