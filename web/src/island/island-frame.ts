// IslandFrame: what one frame of the island does. It steps the shape and the
// bot's springs, writes the shape to the page and the visible rectangle to the
// back end, redraws the views after a change of the store, draws the greeting,
// the bot, the minis, the partner swap and the drop animation, sets the
// countdown, and tells the frame loop whether anything still moves, or else
// when the bots' drift next changes what they show.

import { providerColor } from "../bot/colour";
import type { Backend } from "../bridge/page-bridge";
import type { FocusGuard } from "./focus-guard";
import type { FramePace } from "./frame-loop";
import type { IslandBot } from "./island-bot";
import type { IslandElements } from "./island-elements";
import type { DropFlow } from "./island-hooks";
import type { IslandStore } from "./island-state";
import { botTarget, islandRect } from "./layout";
import type { MiniSwap } from "./mini-swap";
import type { Animator, Spring } from "./motion";
import { RedrawGate } from "./redraw-gate";
import { GREETING_WIDTH, type GreetingScene } from "./scenes/greeting";
import { gridOrigin, type MiniGrid } from "./scenes/mini-grid";
import type { PartnerSwap } from "./scenes/partner-swap";
import { DROP_VIEWS, type IslandView, type ViewMap } from "./view-context";

const COUNTDOWN_WIDTH = 160;
/** The pill's bots step every 33 ms; the open island's every display refresh. */
const PILL_STEP_S = 0.033;
const REFRESH_STEP_S = 1 / 60;
/** A rest is never longer than this (s): the next frame looks again. */
const REST_LIMIT_S = 1;
/** The bot size spring holds the diameter divided by this. */
export const BOT_SIZE_FACTOR = 0.6;

/** The island's shape, bot and scenes that a frame moves and draws; the controller holds them. */
export interface FrameIsland {
  readonly el: IslandElements;
  readonly width: Animator;
  readonly height: Animator;
  readonly radius: Animator;
  readonly botCx: Spring;
  readonly botCy: Spring;
  readonly botSize: Spring;
  readonly bot: IslandBot;
  readonly greeting: GreetingScene;
  readonly miniGrid: MiniGrid;
  readonly swap: PartnerSwap;
  /** Page clock (ms) at which the open island folds by itself, or null. */
  readonly homeCollapseAt: number | null;
  /** A chat partner was picked in this opening: the bot wears its colours. */
  readonly pickedThisOpening: boolean;
  holdingForDrop(): boolean;
}

/** The modules and views a frame drives beside the island's own parts. */
export interface FrameParts {
  readonly store: IslandStore;
  readonly backend: typeof Backend;
  readonly dropFlow: DropFlow;
  readonly focus: FocusGuard;
  readonly miniSwap: MiniSwap;
  readonly header: IslandView | null;
  readonly views: ViewMap;
}

export class IslandFrame {
  private dirty = true;
  private pushedRect = { x: -1, y: -1, width: -1, height: -1 };
  private applied = { width: NaN, height: NaN, radius: NaN, countdown: NaN };
  private shownState = "";
  private readonly redraws = new RedrawGate();

  constructor(
    private readonly island: FrameIsland,
    private readonly parts: FrameParts,
  ) {}

  /** The store changed: the next frame redraws the views. */
  markDirty(): void {
    this.dirty = true;
  }

  /** One frame at page time `now` (ms), `dt` seconds after the last. */
  draw(now: number, dt: number): FramePace {
    const i = this.island;
    const p = this.parts;
    const s = p.store;

    for (const animator of [i.width, i.height, i.radius]) animator.step(dt, now);
    this.applyGeometry();

    if (this.dirty) {
      this.dirty = false;
      this.syncDom();
    }

    const aim = botTarget(s.mode, s.view, i.height.value, s.uploadProgress);
    i.botCx.target = aim.cx;
    i.botCy.target = aim.cy;
    i.botSize.target = aim.diameter / BOT_SIZE_FACTOR;
    for (const spring of [i.botCx, i.botCy, i.botSize]) spring.step(dt);
    const diameter = i.botSize.value * BOT_SIZE_FACTOR;

    const greetingShows = s.mode === "expanded" && s.view === "greeting";
    const dropShowing = s.mode === "expanded" && p.dropFlow.active() && DROP_VIEWS.has(s.view);
    if (greetingShows) i.greeting.draw(i.el.greetingCanvas);
    const botFrame = {
      cx: i.botCx.value,
      cy: i.botCy.value,
      diameter,
      targetDiameter: aim.diameter,
      visible: s.mode !== "hidden" && !greetingShows && !dropShowing && !i.swap.running,
      glowVisible: s.mode === "expanded" && s.view !== "uploading" && s.view !== "greeting" && !dropShowing,
      state: s.effectiveState(),
      tint: i.pickedThisOpening ? providerColor(s.chatPartner().provider) : null,
    };
    i.bot.frame(dt, botFrame, this.redraws);

    if (s.mode === "compact" || i.swap.running) {
      i.miniGrid.tick(dt, this.redraws);
      p.miniSwap.draw(now, i.width.value, { x: i.botCx.value, y: i.botCy.value, diameter });
    }
    this.redraws.close();

    i.el.content.classList.toggle("covered", dropShowing);
    p.dropFlow.frame(dropShowing, now);

    this.updateCountdown(now);
    return this.pace(now);
  }

  /** Writes the shape to the page and, when it moved by more than half a pixel, to the back end. */
  applyGeometry(): void {
    const i = this.island;
    const p = this.parts;
    const width = i.width.value;
    const height = i.height.value;
    const radius = i.radius.value;
    const a = this.applied;
    if (width !== a.width || height !== a.height || radius !== a.radius) {
      a.width = width;
      a.height = height;
      a.radius = radius;
      const island = i.el.island.style;
      island.width = `${width}px`;
      island.height = `${height}px`;
      island.borderRadius = `0 0 ${radius}px ${radius}px`;
      const sideShift = `${(width - GREETING_WIDTH) / 2}px`;
      i.el.greetingCanvas.style.left = sideShift;
      i.el.uploadLayer.style.left = sideShift;
      const grid = gridOrigin(width, height);
      i.miniGrid.element.style.left = `${grid.x}px`;
      i.miniGrid.element.style.top = `${grid.y}px`;
    }
    const rect = islandRect(width, height);
    const last = this.pushedRect;
    if (
      Math.abs(rect.x - last.x) > 0.5 ||
      Math.abs(rect.width - last.width) > 0.5 ||
      Math.abs(rect.height - last.height) > 0.5
    ) {
      this.pushedRect = rect;
      void p.backend.setIslandRect(rect.x, rect.y, rect.width, rect.height);
    }
  }

  private pace(now: number): FramePace {
    const i = this.island;
    const p = this.parts;
    const s = p.store;
    const shapeMoves = i.width.animating || i.height.animating || i.radius.animating;
    if (s.mode === "hidden") return shapeMoves ? "next" : "rest";
    const moves =
      shapeMoves ||
      !i.botCx.settled() ||
      !i.botCy.settled() ||
      !i.botSize.settled() ||
      (s.mode === "expanded" && s.view === "greeting") ||
      i.bot.engine.animating() ||
      p.dropFlow.active() ||
      i.swap.running ||
      i.bot.blending ||
      (s.mode === "compact" && i.miniGrid.animating()) ||
      this.applied.countdown > 0;
    if (moves) return "next";
    // Only the bots' drift moves: the next frame is the first of their steps
    // that would show it, or the countdown's start.
    const compact = s.mode === "compact";
    const step = compact ? PILL_STEP_S : REFRESH_STEP_S;
    let rest = i.bot.nextChange(step, REST_LIMIT_S);
    if (compact) rest = i.miniGrid.nextChange(step, rest);
    const countdown = this.countdownStart();
    if (countdown !== null && countdown >= now) rest = Math.min(rest, (countdown - now) / 1000);
    return rest > 0 ? { wakeAt: now + rest * 1000 } : "next";
  }

  /** Page time (ms) at which the countdown bar starts to show, or null when it will not. */
  private countdownStart(): number | null {
    const i = this.island;
    const s = this.parts.store;
    const collapseAt = i.homeCollapseAt;
    if (s.mode !== "expanded" || collapseAt === null || i.holdingForDrop()) return null;
    return collapseAt - countdownWindow(s.settings.autoCloseInterval) * 1000;
  }

  private syncDom(): void {
    const i = this.island;
    const p = this.parts;
    const s = p.store;
    const contentOn = s.mode === "expanded" && s.view !== "greeting";
    i.el.content.classList.toggle("on", contentOn);
    i.el.greetingCanvas.classList.toggle("on", s.view === "greeting");

    p.header?.sync();
    for (const [name, view] of Object.entries(p.views)) {
      const current = name === s.view;
      view.element.classList.toggle("on", current);
      if (current) view.sync();
    }

    if (s.mode === "expanded") p.focus.step(s.view, s.fileDragOver);

    const compact = s.mode === "compact";
    i.miniGrid.element.classList.toggle("on", compact);
    if (compact) i.miniGrid.sync(s.tasks, s.focusId);

    const state = s.effectiveState();
    if (state !== this.shownState) {
      this.shownState = state;
      i.bot.engine.setState(state);
    }
  }

  private updateCountdown(now: number): void {
    const i = this.island;
    const p = this.parts;
    const s = p.store;
    const collapseAt = i.homeCollapseAt;
    let width = 0;
    if (s.mode === "expanded" && collapseAt !== null && !i.holdingForDrop()) {
      width = countdownWidth((collapseAt - now) / 1000, s.settings.autoCloseInterval);
    }
    if (width === this.applied.countdown) return;
    this.applied.countdown = width;
    i.el.countdown.style.width = `${width}px`;
  }
}

/**
 * The countdown bar's width with `remaining` seconds left: it shows during the
 * last min(10, 0.6 x delay) seconds and shrinks from 160 px.
 */
export function countdownWidth(remaining: number, autoCloseInterval: number): number {
  const window = countdownWindow(autoCloseInterval);
  if (!(remaining < window) || window <= 0) return 0;
  return Math.min(1, Math.max(0, remaining / window)) * COUNTDOWN_WIDTH;
}

/** The seconds before the fold in which the countdown bar shows: min(10, 0.6 x delay). */
function countdownWindow(autoCloseInterval: number): number {
  return Math.min(10, 0.6 * autoCloseInterval);
}
