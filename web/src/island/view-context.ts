// What the island's views may ask of the controller, and the shape of a view.
// The controller builds one context and hands it to `buildViews`; views never
// reach the controller in any other way.

import type { Backend } from "../bridge/page-bridge";
import type { IslandStore } from "./island-state";

/** The views the expanded island can show; "greeting" is drawn by the controller itself. */
export type ContentView = "overview" | "empty" | "note" | "settings" | "prompt" | "upload" | "uploading";
export type ViewName = ContentView | "greeting";

/** The drop flow's two views. */
export const DROP_VIEWS: ReadonlySet<string> = new Set(["upload", "uploading"]);

export interface ViewContext {
  /** The island model shared by every island module. */
  readonly store: IslandStore;
  /** The page-side command table. */
  readonly backend: typeof Backend;
  /** The page clock in ms, the clock of `store.partnerPickedAt`. */
  now(): number;
  /** Shows a view; opens the island onto it when it is not expanded. */
  setView(view: ContentView): void;
  /** Enters or stays in the expanded mode with this view. */
  expand(view: ContentView): void;
  /**
   * Picks a chat partner (from an overview pill): a partner connected as "web"
   * opens its web chat instead; otherwise the pick is recorded, the bot bounces
   * the partner's ball and takes its colours, and the store's focus moves.
   */
  setFocus(taskId: string): void;
  /** The overview's open button: the chat view for a chat partner, the service's page otherwise. */
  openTarget(taskId: string): void;
  /** Sets the auto-close delay (seconds), applies it to the state machine and saves the settings. */
  setAutoClose(seconds: number): void;
  /** Opens the settings window. */
  openSettingsWindow(): void;
  /** Opens the file picker and treats the picked files as a drop. */
  pickFile(): void;
  /** True while a drag, the drop animation or the drop views hold the island open. */
  holdingForDrop(): boolean;
}

/**
 * One view: its element is placed once in "views"; `sync` redraws it while it
 * is the current view, whose element alone carries the class "on".
 */
export interface IslandView {
  readonly element: HTMLElement;
  sync(): void;
  /** The chat view only: focus the input and select its text. */
  focus?(): void;
}

export type ViewMap = Partial<Record<ContentView, IslandView>>;

/**
 * What `buildViews` gives the controller: the header above the views (it
 * refreshes with every redraw) and the view map. The controller places each
 * element once, inside "content".
 */
export interface IslandViews {
  header: IslandView | null;
  views: ViewMap;
}

/** Builds the views; `onChatResize` re-aims the island's shape with a spring. */
export type BuildViews = (context: ViewContext, onChatResize: () => void) => IslandViews;
