// The seams between the island controller and the page's other island modules:
// the drop flow with its animation, and the integration events. Each module
// gets a host (what it may ask of the controller) and returns its hooks; the
// page entry hands the factories to `startIsland`.

import type { Backend, FileDragEvent } from "../bridge/page-bridge";
import type { BotEngine } from "../bot/engine";
import type { IslandStore } from "./island-state";
import type { BuildViews, ContentView } from "./view-context";

/**
 * What the drop flow may ask of the controller: the one definition of the
 * flow's host; the drop scene and its intake each take a narrow view of it.
 */
export interface DropHost {
  readonly store: IslandStore;
  /** The commands the flow sends: the copies, its log lines and the file picker. */
  readonly backend: Pick<typeof Backend, "ingestFile" | "log" | "pickFiles">;
  /** The page clock in ms. */
  now(): number;
  /** Opens the island on a view at once: forceHome, then expand onto the view. */
  alert(view: ContentView): void;
  setView(view: ContentView): void;
  /** The island's own bot: drop-ready spread and the jump at the end of the progress. */
  readonly bot: Pick<BotEngine, "setDropReady" | "jump">;
  /** Focuses the chat input (after files dropped onto the open chat). */
  focusChatInput(): void;
  /** The element "upload-layer" inside the island's clip; the controller places it. */
  readonly uploadLayer: HTMLElement;
  /** Schedules the frame loop when it is not running. */
  requestFrame(): void;
}

/** The drop flow and its animation, as the controller drives them. */
export interface DropFlow {
  /** The drop animation is active (from a drag's entry until it is stopped). */
  active(): boolean;
  /** The active drop animation has had its drop. */
  dropped(): boolean;
  /** Stops the drop animation (the island left the drop views or the expanded mode). */
  stop(): void;
  /** Each pointer report, in island coordinates; the animation follows it before the drop. */
  followPointer(x: number, y: number): void;
  /**
   * Each frame: draw the animation when `showing` (expanded on "upload" or
   * "uploading" while active), else hide its click target; then advance the
   * flow while active. `now` is the page clock in ms.
   */
  frame(showing: boolean, now: number): void;
  /** One event from `onFileDrag`. */
  onDragDrop(event: FileDragEvent): void;
  /** The view context's `pickFile`. */
  pickFile(): void;
}

/** No drop flow on the page: no animation is ever active and files are not taken. */
export const noDropFlow: DropFlow = {
  active: () => false,
  dropped: () => false,
  stop: () => {},
  followPointer: () => {},
  frame: () => {},
  onDragDrop: () => {},
  pickFile: () => {},
};

/** What the integration module may ask of the controller. */
export interface IntegrationHost {
  readonly store: IslandStore;
  readonly backend: typeof Backend;
  /** Input reveal: wakes a hidden island as a pill. */
  reveal(): void;
}

export interface IntegrationFlow {
  /** One "integration" event's payload. */
  applyIntegrationEvent(payload: unknown): void;
  /** Asks which integration keys exist (start-up and every "settings-changed"). */
  refreshKeyPresence(): Promise<void>;
  /** The overview's open button for a service task. */
  openServiceTarget(taskId: string): void;
}

/** The island modules that `startIsland` wires in; each is optional. */
export interface IslandModules {
  buildViews?: BuildViews;
  createDropFlow?: (host: DropHost) => DropFlow;
  createIntegrations?: (host: IntegrationHost) => IntegrationFlow;
}
