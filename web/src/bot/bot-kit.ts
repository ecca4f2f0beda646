// BotKit: the bot character. Five coloured balls with a small face, drawn on a 2D
// canvas in any size and pose; its motion lives in a BotEngine. Sizes are logical
// pixels, angles radians, times seconds.

import {
  siCaldotcom,
  siClaude,
  siCursor,
  siGithub,
  siGithubcopilot,
  siN8n,
  siNotion,
  siResend,
  siStripe,
  siVercel,
} from "simple-icons";

// ---------------------------------------------------------------------------
// Small functions

export const clamp01 = (t: number): number => Math.min(1, Math.max(0, t));
export const span = (h: number, a: number, b: number): number => clamp01((h - a) / (b - a));
export const lerp = (a: number, b: number, t: number): number => a + (b - a) * t;
export const easeOutCubic = (t: number): number => 1 - (1 - t) ** 3;
export const easeInCubic = (t: number): number => t ** 3;
export const easeInOutCubic = (t: number): number =>
  t < 0.5 ? 4 * t ** 3 : 1 - (2 - 2 * t) ** 3 / 2;
export const easeOutBack = (t: number): number =>
  1 + 2.70158 * (t - 1) ** 3 + 1.70158 * (t - 1) ** 2;
export const wobble = (t: number): number => Math.exp(-4.2 * t) * Math.sin(3.4 * Math.PI * t);

// ---------------------------------------------------------------------------
// Shape

export interface BotPose {
  rotation: number;
  push: number[];
  scale: number[];
  alpha: number[];
  dx: number[];
  dy: number[];
  core: number;
  glow: number;
  liftY: number;
  overall: number;
}

export function neutralPose(): BotPose {
  return {
    rotation: 0,
    push: [0, 0, 0, 0, 0],
    scale: [1, 1, 1, 1, 1],
    alpha: [1, 1, 1, 1, 1],
    dx: [0, 0, 0, 0, 0],
    dy: [0, 0, 0, 0, 0],
    core: 1,
    glow: 0.9,
    liftY: 0,
    overall: 1,
  };
}

export interface Ball {
  readonly x: number;
  readonly y: number;
  readonly radius: number;
  /** The angle of the ball's position, atan2(y, x). */
  readonly dir: number;
}

const ball = (x: number, y: number, radius: number): Ball => ({ x, y, radius, dir: Math.atan2(y, x) });

/** The five balls in drawing order, in units of the bot's radius, y downwards. */
export const BALLS: readonly Ball[] = [
  ball(-0.244, 0.415, 0.341),
  ball(0.268, 0.415, 0.341),
  ball(-0.512, 0.146, 0.488),
  ball(0.537, 0.146, 0.463),
  ball(0, -0.122, 0.61),
];

export const FACE_COLOR = "#17181C";
export const CHEEK_COLOR = "#FF9FB2";
/** Below this radius (px) the face shows the eyes only. */
export const FACE_DETAIL_MIN_RADIUS = 18;

// ---------------------------------------------------------------------------
// Colours

export const providerColors: Readonly<Record<string, string>> = {
  claude: "#D97757",
  chatgpt: "#10A37F",
  cursor: "#4285F4",
  search: "#20B8CD",
  copilot: "#8957E5",
};

export const providerBall: Readonly<Record<string, number>> = {
  claude: 4,
  chatgpt: 2,
  cursor: 3,
  search: 0,
  copilot: 1,
};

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

export const rgbText = ([r, g, b]: Rgb): string =>
  `rgb(${Math.round(r)},${Math.round(g)},${Math.round(b)})`;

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
  return a.map((rgb, i) =>
    rgbText([lerp(rgb[0], b[i][0], t), lerp(rgb[1], b[i][1], t), lerp(rgb[2], b[i][2], t)]),
  );
}

// ---------------------------------------------------------------------------
// Drawing

/** The calls of a 2D context that drawing the bot uses. */
export type BotContext = Pick<
  CanvasRenderingContext2D,
  | "save"
  | "restore"
  | "translate"
  | "rotate"
  | "beginPath"
  | "arc"
  | "ellipse"
  | "moveTo"
  | "quadraticCurveTo"
  | "fill"
  | "stroke"
  | "createRadialGradient"
  | "fillStyle"
  | "strokeStyle"
  | "globalAlpha"
  | "lineWidth"
  | "lineCap"
>;

function disc(ctx: BotContext, x: number, y: number, radius: number): void {
  ctx.beginPath();
  ctx.arc(x, y, radius, 0, Math.PI * 2);
  ctx.fill();
}

/** Draws the bot centred at (x, y). Nothing is drawn at a radius of 0.2 px or less. */
export function drawBot(
  ctx: BotContext,
  x: number,
  y: number,
  diameter: number,
  pose: BotPose,
  palette: readonly string[] = defaultPalette,
): void {
  const r = (diameter / 2) * pose.overall;
  if (!(r > 0.2)) return;
  const baseAlpha = ctx.globalAlpha;
  ctx.save();

  const w = pose.rotation * 6;
  ctx.translate(x, y + (pose.liftY + 0.035 * Math.sin(w + 1.1)) * r);
  ctx.rotate(0.06 * Math.sin(w));

  if (pose.glow > 0.01) {
    const gradient = ctx.createRadialGradient(0, 0.1 * r, 0, 0, 0.1 * r, 1.15 * r);
    gradient.addColorStop(0, `rgba(255,255,255,${0.32 * clamp01(pose.glow)})`);
    gradient.addColorStop(1, "rgba(255,255,255,0)");
    ctx.fillStyle = gradient;
    disc(ctx, 0, 0.1 * r, 1.15 * r);
  }

  BALLS.forEach((b, i) => {
    if (pose.alpha[i] <= 0.01) return;
    const cx = (b.x + Math.cos(b.dir) * pose.push[i] + pose.dx[i]) * r;
    const cy = (b.y + Math.sin(b.dir) * pose.push[i] + pose.dy[i]) * r;
    ctx.globalAlpha = baseAlpha * pose.alpha[i];
    ctx.fillStyle = palette[i];
    disc(ctx, cx, cy, b.radius * r * pose.scale[i]);
  });
  ctx.globalAlpha = baseAlpha;

  const core = clamp01(pose.core);
  if (core > 0.01) {
    ctx.fillStyle = FACE_COLOR;
    const eyeHeight = Math.max(0.014, 0.11 * pose.core) * r;
    for (const ex of [-0.2, 0.2]) {
      ctx.beginPath();
      ctx.ellipse(ex * r, 0.19 * r, 0.075 * r, eyeHeight, 0, 0, Math.PI * 2);
      ctx.fill();
    }
    if (r >= FACE_DETAIL_MIN_RADIUS) {
      ctx.globalAlpha = baseAlpha * 0.55 * core;
      ctx.fillStyle = CHEEK_COLOR;
      disc(ctx, -0.36 * r, 0.34 * r, 0.07 * r);
      disc(ctx, 0.36 * r, 0.34 * r, 0.07 * r);

      ctx.globalAlpha = baseAlpha * core;
      ctx.strokeStyle = FACE_COLOR;
      ctx.lineWidth = Math.max(1, 0.045 * r);
      ctx.lineCap = "round";
      ctx.beginPath();
      ctx.moveTo(-0.08 * r, 0.37 * r);
      ctx.quadraticCurveTo(0, 0.45 * r, 0.08 * r, 0.37 * r);
      ctx.stroke();
    }
  }

  ctx.restore();
}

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

/** Device pixel ratio for the bot canvases, limited to 2. */
export function canvasScale(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  return Math.min(2, ratio);
}

/**
 * Sizes a canvas to a logical size at the device pixel ratio, only when the
 * pixel size changes, and returns its context scaled to logical pixels.
 */
export function fitCanvas(
  canvas: HTMLCanvasElement,
  width: number,
  height: number,
): CanvasRenderingContext2D | null {
  const scale = canvasScale();
  const pw = Math.max(1, Math.round(width * scale));
  const ph = Math.max(1, Math.round(height * scale));
  if (canvas.width !== pw || canvas.height !== ph) {
    canvas.width = pw;
    canvas.height = ph;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  const ctx = canvas.getContext("2d");
  ctx?.setTransform(scale, 0, 0, scale, 0, 0);
  return ctx;
}

// ---------------------------------------------------------------------------
// Motion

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

// ---------------------------------------------------------------------------
// The island's bot: partner tint and glow

/**
 * The tint of the island's bot: blends from the previous target colour to the
 * new one (none = the default palette), the factor moving towards 1 by
 * 1 - e^(-10 dt) a frame and snapping to 1 within 0.01.
 */
export class PartnerTint {
  private from: string | null = null;
  private target: string | null = null;
  factor = 1;

  setTarget(colour: string | null): void {
    if (colour === this.target) return;
    this.from = this.target;
    this.target = colour;
    this.factor = 0;
  }

  update(dt: number): void {
    this.factor += (1 - this.factor) * (1 - Math.exp(-10 * dt));
    if (1 - this.factor < 0.01) this.factor = 1;
  }

  palette(): string[] {
    return blendPalettes(this.from, this.target, this.factor);
  }
}

export interface GlowStyle {
  color: string;
  opacity: number;
}

const STATE_GLOW: Readonly<Record<string, GlowStyle>> = {
  working: { color: "#3B9EFF", opacity: 0.65 },
  thinking: { color: "#A78BFA", opacity: 0.65 },
  searching: { color: "#6366F1", opacity: 0.65 },
  approval: { color: "#F5A524", opacity: 0.65 },
  error: { color: "#F4505E", opacity: 0.65 },
  finished: { color: "#34D399", opacity: 0.65 },
  ratelimit: { color: "#F59E0B", opacity: 0.65 },
  idle: { color: "#FFFFFF", opacity: 0.15 },
  sleeping: { color: "#FFFFFF", opacity: 0.15 },
  dizzy: { color: "#FFFFFF", opacity: 0 },
};

/** The colour and opacity of the glow behind the island's bot, by state. */
export function glowOf(state: string): GlowStyle {
  return Object.hasOwn(STATE_GLOW, state) ? STATE_GLOW[state] : { color: "#FFFFFF", opacity: 0.65 };
}

// ---------------------------------------------------------------------------
// Marks of the partners and services. They belong to those outside parties; the
// paths come from the simple-icons collection, except ChatGPT's, which it does
// not carry: a plain hexagonal ring stands in for it.

const CHATGPT_MARK =
  "M12 1.5 21.09 6.75V17.25L12 22.5 2.91 17.25V6.75Z" +
  "M12 6.3 7.06 9.15V14.85L12 17.7 16.94 14.85V9.15Z";

export const brandIcons = {
  claude: siClaude.path,
  chatgpt: CHATGPT_MARK,
  cursor: siCursor.path,
  copilot: siGithubcopilot.path,
  stripe: siStripe.path,
  calcom: siCaldotcom.path,
  notion: siNotion.path,
  github: siGithub.path,
  vercel: siVercel.path,
  n8n: siN8n.path,
  resend: siResend.path,
} as const;

export type BrandIcon = keyof typeof brandIcons;
