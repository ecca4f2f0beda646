// The overview's pure rules: which tasks get pills, their colours, and the
// keys that tell when the cards must be rebuilt.

import type { IslandStore, IslandTask } from "../island-state";

export const MAX_PILLS = 4;

/** Up to four of the tasks other than the focused one, in task-list order. */
export function pillTasks(store: IslandStore): IslandTask[] {
  return store.otherTasks().slice(0, MAX_PILLS);
}

/** Changes exactly when the shown tasks or their badges change. */
export function pillsKey(tasks: readonly IslandTask[]): string {
  return JSON.stringify(tasks.map((t) => [t.id, t.pillBadge ?? null]));
}

/** Changes when the left card must be rebuilt: the task's id, state, steps, open detail or service status. */
export function focusCardKey(store: IslandStore, task: IslandTask | null, openDetail: string | null): string {
  if (!task) return "none";
  const status = store.integrations.get(task.id) ?? null;
  return JSON.stringify([task.id, task.state, task.steps, openDetail, status]);
}

/** The task colour lightened by 0.3 x 255 on each channel (rounded, at most 255), as rgb(). */
export function hoverInk(colour: string): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(colour)?.[1] ?? "ffffff";
  const channels = [0, 2, 4].map((i) => Math.min(255, Math.round(parseInt(hex.slice(i, i + 2), 16) + 0.3 * 255)));
  return `rgb(${channels.join(",")})`;
}

/** The custom properties that colour a pill from its task colour. */
export function pillColours(colour: string): Record<string, string> {
  return {
    "--pill-border": `${colour}24`,
    "--pill-hover-bg": `${colour}2e`,
    "--pill-hover-border": `${colour}8c`,
    "--pill-shadow": `${colour}59`,
    "--pill-ink": hoverInk(colour),
  };
}

export const BADGE_COLOURS = { finished: "#22C55E", error: "#F4505E" } as const;

/** The chat card's one action. */
export function chatActionText(task: IslandTask): string {
  return task.id === "chat_search" ? "Search the web" : `Ask ${task.name}`;
}
