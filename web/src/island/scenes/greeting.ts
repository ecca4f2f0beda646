// GreetingScene: the start-up greeting. A card fades in, the bot's balls fly
// together, and after three seconds it all fades out again, unless the
// pointer holds it: then it stays until the greeting is left.

import { drawBot, fitCanvas, type BotContext } from "../../bot/draw";
import { span } from "../../bot/easing";
import { applyAssemble } from "../../bot/engine";
import { neutralPose } from "../../bot/shape";
import type { Clock } from "../clock";

/** Seconds from the start of the greeting. */
export const greetingTimeline = {
  cardIn: 0.35,
  assembleFrom: 0.25,
  assembleTo: 1.45,
  end: 3,
  latestLeave: 3.3,
  fadeOut: 0.34,
} as const;

export const greetingCard = { x: 10, y: 36, width: 620, height: 104, radius: 20, colour: "#141518" };
export const greetingBot = { x: 320, y: 88, diameter: 84 };
export const GREETING_WIDTH = 640;
export const GREETING_HEIGHT = 150;

/** Slack after the end before the timer completes a greeting that no frame completed. */
const COMPLETION_SLACK = 0.05;

type SceneContext = BotContext & Pick<CanvasRenderingContext2D, "clearRect" | "roundRect" | "clip">;

export class GreetingScene {
  /** Called once, when the greeting has run its course. */
  onComplete: () => void = () => {};
  private startedAt: number | null = null;
  private leaveAt: number | null = null;
  /**
   * Once the pointer held the greeting or it was left: the fade at that
   * moment (elapsed s) and whether it rises back to 1 or falls to 0 from
   * there, at the fade-out's pace. Before that the timeline's own fade.
   */
  private turn: { at: number; from: number; rising: boolean } | null = null;
  private completed = false;
  private timer: number | null = null;

  constructor(private readonly clock: Clock) {}

  start(): void {
    this.startedAt = this.clock.now();
    this.leaveAt = null;
    this.turn = null;
    this.cancelTimer();
    this.timer = this.clock.setTimeout(
      () => {
        this.timer = null;
        this.complete();
      },
      (greetingTimeline.end + COMPLETION_SLACK) * 1000,
    );
  }

  /**
   * The pointer holds the greeting, which then lasts until it is left: the
   * card stays instead of fading at its latest leave time, or else the
   * island would show an empty panel for the rest of the hold. A card that
   * had begun to fade comes back from where it was.
   */
  hold(): void {
    if (this.turn !== null) return;
    const e = this.elapsed();
    this.turn = { at: e, from: this.fade(e), rising: true };
  }

  /** Ends the greeting early: it fades out from now and never completes. */
  interrupt(): void {
    const e = this.elapsed();
    if (this.leaveAt === null || e < this.leaveAt) this.leaveAt = e;
    this.cancelTimer();
    // A fade that falls already goes on as it is.
    if (this.turn !== null && !this.turn.rising) return;
    this.turn = { at: e, from: this.fade(e), rising: false };
  }

  /** Seconds since `start`. */
  elapsed(): number {
    return this.startedAt === null ? 0 : (this.clock.now() - this.startedAt) / 1000;
  }

  draw(canvas: HTMLCanvasElement): void {
    const ctx = fitCanvas(canvas, GREETING_WIDTH, GREETING_HEIGHT) as SceneContext | null;
    const e = this.elapsed();
    if (e >= greetingTimeline.end && !(this.leaveAt !== null && this.leaveAt < greetingTimeline.latestLeave)) {
      this.complete();
    }
    if (ctx) this.paint(ctx, e);
  }

  /** The fade of everything at elapsed time e: 1 until the leave time, 0 once faded. */
  fade(e: number): number {
    const turn = this.turn;
    if (turn === null) {
      const leave = greetingTimeline.latestLeave;
      return 1 - span(e, leave, leave + greetingTimeline.fadeOut);
    }
    // The way left to go, at the pace of a whole fade in fadeOut seconds.
    const way = turn.rising ? 1 - turn.from : turn.from;
    if (way <= 0) return turn.from;
    const gone = way * span(e, turn.at, turn.at + way * greetingTimeline.fadeOut);
    return turn.rising ? turn.from + gone : turn.from - gone;
  }

  paint(ctx: SceneContext, e: number): void {
    ctx.clearRect(0, 0, GREETING_WIDTH, GREETING_HEIGHT);
    const n = this.fade(e);
    if (n <= 0) return;
    const card = greetingCard;
    const base = ctx.globalAlpha;

    ctx.save();
    ctx.globalAlpha = base * span(e, 0, greetingTimeline.cardIn) * n;
    ctx.fillStyle = card.colour;
    ctx.beginPath();
    ctx.roundRect(card.x, card.y, card.width, card.height, card.radius);
    ctx.fill();
    ctx.restore();

    const t = e - greetingTimeline.assembleTo;
    const pose = neutralPose();
    pose.rotation = (t * 2 * Math.PI) / 48;
    pose.glow = 0.6 + 0.35 * (0.5 - 0.5 * Math.cos((2 * Math.PI * t) / 3.4));
    applyAssemble(pose, span(e, greetingTimeline.assembleFrom, greetingTimeline.assembleTo));
    pose.overall = 0.7 + 0.3 * n;

    ctx.save();
    ctx.beginPath();
    ctx.roundRect(card.x, card.y, card.width, card.height, card.radius);
    ctx.clip();
    ctx.globalAlpha = base * n;
    drawBot(ctx, greetingBot.x, greetingBot.y, greetingBot.diameter, pose);
    ctx.restore();
  }

  private complete(): void {
    if (this.completed) return;
    this.completed = true;
    this.cancelTimer();
    this.onComplete();
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
  }
}
