// The seam between the overview and the service cards: the overview keeps the
// open detail and asks a builder, which the page hands it, for the card of a
// task that is no chat partner.

import type { IslandTask } from "./island-state";
import type { ViewContext } from "./view-context";

/**
 * The open detail of the service card, kept by the overview: it closes when the
 * focused task changes, and the open button hides while one is open.
 */
export interface CardDetail {
  /** Which detail is open, or null. */
  readonly open: string | null;
  /** Opens a detail (null closes it); the card is rebuilt. */
  set(detail: string | null): void;
}

/** Builds the left card for a task that is no chat partner. */
export type ServiceCardBuilder = (task: IslandTask, context: ViewContext, detail: CardDetail) => HTMLElement;
