// MiniGrid: up to four small bots for the other chat partners while the island
// is a pill. Slots are kept stable: a newcomer takes a leaver's slot, and
// minis move up only when a slot is left empty.

import { paletteTextOf, providerColor } from "../../bot/colour";
import { canvasScale, drawBot, drawsAlike, fitCanvas, offscreenPixels, type CanvasPixels } from "../../bot/draw";
import { nextShownChange } from "../../bot/drift";
import { BotEngine } from "../../bot/engine";
import { samePose, type BotPose } from "../../bot/shape";
import { makeElement } from "../../shared/elements";
import { chatProviders, isChatTask, type IslandTask } from "../island-state";
import { DRAW_AT_ONCE, type Redraws } from "../redraw-gate";

export const MINI_SLOTS = 4;
export const MINI_DIAMETER = 13;
/** The canvas around a mini: ceil(13 x 1.9) px. */
export const MINI_CANVAS = Math.ceil(MINI_DIAMETER * 1.9);
export const GRID_SIZE = 29;
/** The grid's left edge lies this far in from the pill's right edge. */
export const GRID_RIGHT_INSET = 54.5;

/** The grid's top-left corner in island coordinates: in from the right, centred in the height. */
export function gridOrigin(islandWidth: number, islandHeight: number): { x: number; y: number } {
  return { x: islandWidth - GRID_RIGHT_INSET, y: islandHeight / 2 - GRID_SIZE / 2 };
}

export const BADGE_COLOURS = { finished: "#22C55E", error: "#F4505E" } as const;
export type Badge = keyof typeof BADGE_COLOURS;

/** The centre of slot k within the grid. */
export function slotCentre(k: number): { x: number; y: number } {
  return { x: (k % 2) * 16 + 6.5, y: Math.floor(k / 2) * 16 + 6.5 };
}

/**
 * The next slot order: current minis keep their slots, a leaver's slot goes to
 * the first newcomer, then the remaining gaps close, further newcomers are
 * appended and the first four stay.
 */
export function nextSlots(current: readonly string[], candidates: readonly string[]): string[] {
  const wanted = new Set(candidates);
  const order: (string | null)[] = current.map((id) => (wanted.has(id) ? id : null));
  const newcomers = candidates.filter((id) => !current.includes(id));
  for (let k = 0; k < order.length && newcomers.length > 0; k++) {
    if (order[k] === null) order[k] = newcomers.shift()!;
  }
  return [...order.filter((id): id is string => id !== null), ...newcomers].slice(0, MINI_SLOTS);
}

/** The chat partners a mini grid shows: every chat task but the focused one, in task order. */
export function miniCandidates(tasks: readonly IslandTask[], focusId: string | null): string[] {
  return tasks.filter((t) => t.id !== focusId && isChatTask(t.id)).map((t) => t.id);
}

/** The badge a mini shows: the task's own, or "error" while the task is in error. */
export function miniBadge(task: IslandTask): Badge | null {
  return task.pillBadge ?? (task.state === "error" ? "error" : null);
}

/** The partner colour of a chat task (the colour its bot takes). */
export function partnerColourOf(taskId: string): string | null {
  return isChatTask(taskId) ? providerColor(chatProviders[taskId].provider) : null;
}

interface Mini {
  readonly id: string;
  readonly engine: BotEngine;
  readonly element: HTMLElement;
  readonly canvas: HTMLCanvasElement;
  /** Where the canvas's pixels are drawn (offscreen where the engine can). */
  readonly pixels: CanvasPixels;
  readonly badge: HTMLElement;
  palette: string[];
  /** The pose the canvas shows; a frame with the same one leaves it alone. */
  drawn: BotPose | null;
  /** The badge on show; undefined until the first one is drawn. */
  badgeShown: Badge | null | undefined;
  slot: number;
}

export type PickCallback = (id: string, x: number, y: number) => void;

export class MiniGrid {
  readonly element: HTMLElement;
  /** A press on a mini: its task id and slot centre within the grid. */
  onPick: PickCallback = () => {};
  private order: string[] = [];
  private readonly minis = new Map<string, Mini>();
  private hiddenId: string | null = null;

  constructor() {
    this.element = makeElement("div", { id: "mini-grid" });
  }

  get shown(): readonly string[] {
    return this.order;
  }

  sync(tasks: readonly IslandTask[], focusId: string | null): void {
    const next = nextSlots(this.order, miniCandidates(tasks, focusId));
    if (next.join("\n") !== this.order.join("\n")) {
      for (const [id, mini] of this.minis) {
        if (!next.includes(id)) {
          mini.element.remove();
          this.minis.delete(id);
        }
      }
      this.order = next;
      next.forEach((id, k) => this.place(this.miniFor(id), k));
    }
    for (const id of this.order) {
      const task = tasks.find((t) => t.id === id);
      const mini = this.minis.get(id);
      if (!task || !mini) continue;
      mini.engine.setState(task.state);
      this.showBadge(mini, miniBadge(task));
    }
  }

  /** Hides one mini (the leaving partner during a swap); null shows them all. */
  setHidden(id: string | null): void {
    this.hiddenId = id;
    for (const mini of this.minis.values()) {
      mini.element.style.visibility = mini.id === id ? "hidden" : "";
    }
  }

  engineOf(id: string): BotEngine | null {
    return this.minis.get(id)?.engine ?? null;
  }

  animating(): boolean {
    for (const mini of this.minis.values()) if (mini.engine.animating()) return true;
    return false;
  }

  /** Moves the minis' engines by `dt` and redraws, through `redraws`, those whose pose changed. */
  tick(dt: number, redraws: Redraws = DRAW_AT_ONCE): void {
    const scale = canvasScale();
    for (const mini of this.minis.values()) {
      mini.engine.update(dt);
      if (mini.id === this.hiddenId) continue;
      const pose = mini.engine.pose();
      const drawn = mini.drawn;
      if (drawn && samePose(drawn, pose)) continue;
      redraws.offer(!drawn || !drawsAlike(drawn, pose, MINI_DIAMETER / 2, scale), () => this.redraw(mini, pose));
    }
  }

  /**
   * Seconds until the drift of a shown mini next changes what its canvas
   * shows, in steps of `step`, or `limit`: asked while nothing but the
   * engines' time moves the minis.
   */
  nextChange(step: number, limit: number): number {
    let soonest = limit;
    for (const mini of this.minis.values()) {
      if (mini.id === this.hiddenId || !mini.drawn) continue;
      soonest = nextShownChange(mini.engine, mini.drawn, MINI_DIAMETER / 2, canvasScale(), step, soonest);
    }
    return soonest;
  }

  private redraw(mini: Mini, pose: BotPose): void {
    const ctx = fitCanvas(mini.canvas, MINI_CANVAS, MINI_CANVAS, mini.pixels);
    if (!ctx) return;
    ctx.clearRect(0, 0, MINI_CANVAS, MINI_CANVAS);
    drawBot(ctx, MINI_CANVAS / 2, MINI_CANVAS / 2, MINI_DIAMETER, pose, mini.palette);
    mini.drawn = pose;
  }

  private miniFor(id: string): Mini {
    const existing = this.minis.get(id);
    if (existing) return existing;
    const canvas = makeElement("canvas", { class: "mini-canvas" });
    const badge = makeElement("span", { class: "mini-badge" });
    const element = makeElement("div", { class: "mini", "data-task": id }, canvas, badge);
    const mini: Mini = {
      id,
      engine: new BotEngine({ showsActivity: true }),
      element,
      canvas,
      pixels: offscreenPixels(canvas),
      badge,
      palette: paletteTextOf(partnerColourOf(id) ?? providerColor("claude")),
      drawn: null,
      badgeShown: undefined,
      slot: 0,
    };
    // The press stays on the mini, so the pill under it does not open.
    element.addEventListener("mousedown", (event) => {
      event.stopPropagation();
      const centre = slotCentre(mini.slot);
      this.onPick(id, centre.x, centre.y);
    });
    this.minis.set(id, mini);
    this.element.append(element);
    this.showBadge(mini, null);
    return mini;
  }

  private place(mini: Mini, k: number): void {
    mini.slot = k;
    const centre = slotCentre(k);
    mini.element.style.left = `${centre.x - MINI_CANVAS / 2}px`;
    mini.element.style.top = `${centre.y - MINI_CANVAS / 2}px`;
    mini.element.style.visibility = mini.id === this.hiddenId ? "hidden" : "";
  }

  private showBadge(mini: Mini, badge: Badge | null): void {
    if (badge === mini.badgeShown) return;
    mini.badgeShown = badge;
    mini.badge.hidden = badge === null;
    if (badge === null) return;
    const colour = BADGE_COLOURS[badge];
    mini.badge.style.background = colour;
    mini.badge.style.boxShadow = `0 0 4px ${colour}99`;
  }
}
