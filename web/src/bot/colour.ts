// The bot's colours: a partner's five shades, the multi-coloured default
// palette and the blend between two palettes.

import { partnerColours } from "../shared/partner-colours";
import { lerp } from "./easing";
import { providerBall } from "./shape";

/** The bot's tint for each chat partner. */
export const providerColors: Readonly<Record<string, string>> = partnerColours;

export function providerColor(provider: string): string {
  return Object.hasOwn(providerColors, provider) ? providerColors[provider] : providerColors.claude;
}

export type Rgb = readonly [number, number, number];

function parseHex(colour: string): Rgb {
  let hex = colour.trim().replace(/^#/, "");
  if (/^[0-9a-f]{3}$/i.test(hex)) hex = [...hex].map((c) => c + c).join("");
  if (!/^[0-9a-f]{6}$/i.test(hex)) return [0, 0, 0];
  const n = parseInt(hex, 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** Hue in degrees, saturation and lightness in percent. */
function rgbToHsl([r8, g8, b8]: Rgb): [number, number, number] {
  const r = r8 / 255;
  const g = g8 / 255;
  const b = b8 / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l * 100];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return [h * 60, s * 100, l * 100];
}

function hslToRgb(h: number, s: number, l: number): Rgb {
  const sat = s / 100;
  const light = l / 100;
  const k = (n: number) => (n + h / 30) % 12;
  const a = sat * Math.min(light, 1 - light);
  const f = (n: number) => light - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1));
  return [f(0) * 255, f(8) * 255, f(4) * 255];
}

const paletteCache = new Map<string, readonly Rgb[]>();

/** Five shades of a colour (unrounded red-green-blue), computed once per colour. */
export function paletteOf(colour: string): readonly Rgb[] {
  const cached = paletteCache.get(colour);
  if (cached) return cached;
  const [h, s, l] = rgbToHsl(parseHex(colour));
  const base = Math.min(76, Math.max(62, l + 16));
  const sat = Math.min(s, 72);
  const palette = [base - 8, base - 8, base, base, base + 8].map((shade) =>
    hslToRgb(h, sat, Math.min(100, Math.max(0, shade))),
  );
  paletteCache.set(colour, palette);
  return palette;
}

export const rgbText = ([r, g, b]: Rgb): string => `rgb(${Math.round(r)},${Math.round(g)},${Math.round(b)})`;

/** The shades of `paletteOf` as colour texts. */
export function paletteTextOf(colour: string): string[] {
  return paletteOf(colour).map(rgbText);
}

/** Ball i takes the middle shade of the partner whose ball is i. */
const defaultPaletteRgb: readonly Rgb[] = [0, 1, 2, 3, 4].map((i) => {
  const provider = Object.keys(providerBall).find((p) => providerBall[p] === i)!;
  return paletteOf(providerColors[provider])[2];
});

/** The multi-coloured palette: search, copilot, chatgpt, cursor, claude. */
export const defaultPalette: readonly string[] = defaultPaletteRgb.map(rgbText);

/** A palette between two colours; a missing colour stands for the default palette. */
export function blendPalettes(from: string | null, to: string | null, t: number): string[] {
  const a = from ? paletteOf(from) : defaultPaletteRgb;
  const b = to ? paletteOf(to) : defaultPaletteRgb;
  if (t <= 0) return a.map(rgbText);
  if (t >= 1) return b.map(rgbText);
  return a.map((rgb, i) => rgbText([lerp(rgb[0], b[i][0], t), lerp(rgb[1], b[i][1], t), lerp(rgb[2], b[i][2], t)]));
}
