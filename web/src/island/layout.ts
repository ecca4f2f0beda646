// The island's geometry: its size per mode and view, and where its bot sits.
// Logical pixels; bot centres relative to the island's top-left corner.

import type { IslandMode } from "./island-state";

export const WINDOW_WIDTH = 720;
export const WINDOW_HEIGHT = 320;
export const EXPANDED_WIDTH = 640;
export const HOVER_MARGIN = 14;
/** The header's height plus the content's top padding; centred bots sit below it. */
const HEADER_SPACE = 42;

export interface IslandShape {
  width: number;
  height: number;
  radius: number;
}

const HIDDEN: IslandShape = { width: 184, height: 0, radius: 14 };
const COMPACT: IslandShape = { width: 288, height: 32, radius: 14 };
const EXPANDED_RADIUS = 22;

export interface ViewLayout {
  height: number;
  /** The bot's centre x, given the upload progress (only "uploading" moves it). */
  botX: (uploadProgress: number) => number;
  /** The bot's centre y, or "centred" in the area below the header. */
  botY: number | "centred";
  botDiameter: number;
}

const at = (x: number) => () => x;

export const viewLayouts: Readonly<Record<string, ViewLayout>> = {
  overview: { height: 160, botX: at(68), botY: "centred", botDiameter: 58 },
  empty: { height: 160, botX: at(70), botY: "centred", botDiameter: 62 },
  upload: { height: 176, botX: at(140), botY: 104, botDiameter: 62 },
  uploading: { height: 176, botX: (p) => 36 + 526 * p, botY: 103, botDiameter: 20 },
  prompt: { height: 160, botX: at(52), botY: "centred", botDiameter: 44 },
  note: { height: 160, botX: at(60), botY: "centred", botDiameter: 50 },
  settings: { height: 160, botX: at(54), botY: "centred", botDiameter: 46 },
  greeting: { height: 150, botX: at(320), botY: 90, botDiameter: 0 },
};

/** A view the table does not name is laid out as the overview. */
export function layoutOf(view: string): ViewLayout {
  return Object.hasOwn(viewLayouts, view) ? viewLayouts[view] : viewLayouts.overview;
}

/** The chat view's height: 240 + 40 a chat entry, at most 300, plus 30 with files attached. */
export function chatHeight(entries: number, filesAttached: boolean): number {
  return Math.min(300, 240 + 40 * entries) + (filesAttached ? 30 : 0);
}

/**
 * The island's target shape. The expanded island never grows past the window's
 * height, so a tall chat is not cut off at the window's lower edge.
 */
export function islandSize(mode: IslandMode, view: string, chatEntries: number, filesAttached: boolean): IslandShape {
  if (mode === "hidden") return { ...HIDDEN };
  if (mode === "compact") return { ...COMPACT };
  const height = view === "prompt" ? chatHeight(chatEntries, filesAttached) : layoutOf(view).height;
  return { width: EXPANDED_WIDTH, height: Math.min(WINDOW_HEIGHT, height), radius: EXPANDED_RADIUS };
}

export interface BotTarget {
  cx: number;
  cy: number;
  diameter: number;
  visible: boolean;
}

/** Where the island's bot goes; `height` is the island's current height. */
export function botTarget(mode: IslandMode, view: string, height: number, uploadProgress: number): BotTarget {
  if (mode === "hidden") return { cx: 46, cy: 16, diameter: 6, visible: false };
  if (mode === "compact") return { cx: 40, cy: 16, diameter: 20, visible: true };
  const layout = layoutOf(view);
  const cy = layout.botY === "centred" ? height / 2 + HEADER_SPACE / 2 : layout.botY;
  return { cx: layout.botX(uploadProgress), cy, diameter: layout.botDiameter, visible: true };
}

/** The island rectangle in window coordinates: centred, hanging from the top. */
export function islandRect(width: number, height: number) {
  return { x: (WINDOW_WIDTH - width) / 2, y: 0, width, height };
}

/** The hover zone: the island grown by 14 px on every side, edges included. */
export function inHoverZone(x: number, y: number, width: number, height: number): boolean {
  const rect = islandRect(width, height);
  return (
    x >= rect.x - HOVER_MARGIN &&
    x <= rect.x + rect.width + HOVER_MARGIN &&
    y >= rect.y - HOVER_MARGIN &&
    y <= rect.y + rect.height + HOVER_MARGIN
  );
}

const MODE_RANK: Readonly<Record<IslandMode, number>> = { hidden: 0, compact: 1, expanded: 2 };

export const modeRank = (mode: IslandMode): number => MODE_RANK[mode];
