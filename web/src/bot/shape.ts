// The bot's shape: five coloured balls with a small face, and the pose that
// moves, scales and fades them. Sizes are in units of the bot's radius.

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

const sameList = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Two poses that draw the same picture. */
export function samePose(a: BotPose, b: BotPose): boolean {
  return (
    a.rotation === b.rotation &&
    a.core === b.core &&
    a.glow === b.glow &&
    a.liftY === b.liftY &&
    a.overall === b.overall &&
    sameList(a.push, b.push) &&
    sameList(a.scale, b.scale) &&
    sameList(a.alpha, b.alpha) &&
    sameList(a.dx, b.dx) &&
    sameList(a.dy, b.dy)
  );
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

/** Each chat partner's ball: it wears the partner's shade in the default palette and bounces at its pick. */
export const providerBall: Readonly<Record<string, number>> = {
  claude: 4,
  chatgpt: 2,
  cursor: 3,
  search: 0,
  copilot: 1,
};
