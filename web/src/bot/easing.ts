// The small timing functions of the bot's motion and the page's animations:
// clamping, spans, interpolation and the easing curves. Times are 0..1.

export const clamp01 = (t: number): number => Math.min(1, Math.max(0, t));
export const span = (h: number, a: number, b: number): number => clamp01((h - a) / (b - a));
export const lerp = (a: number, b: number, t: number): number => a + (b - a) * t;
export const easeOutCubic = (t: number): number => 1 - (1 - t) ** 3;
export const easeInCubic = (t: number): number => t ** 3;
export const easeInOutCubic = (t: number): number => (t < 0.5 ? 4 * t ** 3 : 1 - (2 - 2 * t) ** 3 / 2);
export const easeOutBack = (t: number): number => 1 + 2.70158 * (t - 1) ** 3 + 1.70158 * (t - 1) ** 2;
export const wobble = (t: number): number => Math.exp(-4.2 * t) * Math.sin(3.4 * Math.PI * t);
