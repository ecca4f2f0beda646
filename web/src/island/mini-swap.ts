// MiniSwap: a press on a mini bot of the pill. The picked partner becomes the
// focus, and its mini and the island's bot trade places in the partner swap;
// when the swap ends, both bots pop.

import { paletteTextOf } from "../bot/colour";
import type { BotEngine } from "../bot/engine";
import type { Backend } from "../bridge/page-bridge";
import { chatProviders, type IslandStore } from "./island-state";
import { gridOrigin, partnerColourOf, type MiniGrid } from "./scenes/mini-grid";
import { swapProgress, type BotPlace, type PartnerSwap } from "./scenes/partner-swap";

export interface MiniSwapHost {
  readonly store: IslandStore;
  readonly backend: typeof Backend;
  /** The page clock in ms. */
  now(): number;
  /** The island's size now. */
  size(): { width: number; height: number };
  /** The island's own bot. */
  readonly bot: BotEngine;
  /** A partner was picked: the island's bot takes its colours and the frame loop runs. */
  picked(): void;
}

export class MiniSwap {
  constructor(
    private readonly grid: MiniGrid,
    private readonly swap: PartnerSwap,
    private readonly host: MiniSwapHost,
  ) {}

  /** The press on the mini of `id`, whose slot centre within the grid is (x, y). */
  pick(id: string, x: number, y: number): void {
    const s = this.host.store;
    if (s.mode !== "compact" || this.swap.running) return;
    const colour = partnerColourOf(id);
    if (colour === null) return;
    const provider = chatProviders[id].provider;
    if (s.connectionOf(provider) === "web") {
      void this.host.backend.openWebChat(provider);
      return;
    }
    const now = this.host.now();
    const focus = s.focusTask();
    const leavingColour = focus ? partnerColourOf(focus.id) : null;
    const { width, height } = this.host.size();
    const grid = gridOrigin(width, height);
    this.swap.start({
      startedAt: now,
      leaving: focus && leavingColour ? { id: focus.id, palette: paletteTextOf(leavingColour) } : null,
      arrivingPalette: paletteTextOf(colour),
      slot: { x: grid.x + x, y: grid.y + y },
    });
    s.partnerPickedAt = now;
    s.setFocus(id);
    this.grid.sync(s.tasks, s.focusId);
    if (focus && leavingColour) this.grid.setHidden(focus.id);
    this.host.picked();
  }

  /** Draws the running swap around the island's bot at `main`, or ends it once done or out of the pill. */
  draw(now: number, islandWidth: number, main: BotPlace): void {
    const record = this.swap.record;
    if (!record) return;
    const c = swapProgress(record, now);
    if (c >= 1 || this.host.store.mode !== "compact") {
      this.swap.end();
      this.grid.setHidden(null);
      this.host.bot.pop();
      if (record.leaving) this.grid.engineOf(record.leaving.id)?.pop();
      return;
    }
    const leavingPose = record.leaving ? (this.grid.engineOf(record.leaving.id)?.pose() ?? null) : null;
    this.swap.draw(islandWidth, c, main, leavingPose, this.host.bot.pose());
  }
}
