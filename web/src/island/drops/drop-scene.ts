// DropScene: the drop flow and the drop animation as the island controller
// sees them. The controller forwards the pointer and the file drags, asks
// whether a drop holds the island open, stops the animation when it leaves
// the drop views, and calls `frame` once per frame.

import type { FileDragEvent } from "../../bridge/page-bridge";
import type { IslandStore } from "../island-state";
import { UploadCanvas } from "../scenes/upload-canvas";
import { UploadSequence, type Clock } from "../scenes/upload-sequence";
import { DropFlow, type DropHost } from "./drop-flow";

const DROP_VIEWS = new Set(["upload", "uploading"]);

/** True for the drop area and the upload progress view. */
export const isDropView = (view: string): boolean => DROP_VIEWS.has(view);

export interface DropSceneElements {
  /** The island's upload layer, where the animation's canvas lives. */
  layer: HTMLElement;
  /** The views under the animation, faded out while it shows. */
  covered: HTMLElement;
}

export class DropScene {
  readonly sequence: UploadSequence;
  readonly flow: DropFlow;
  private canvas: UploadCanvas | null = null;
  private covered: HTMLElement | null = null;

  constructor(
    private readonly store: IslandStore,
    host: DropHost,
    clock?: Clock,
  ) {
    this.sequence = new UploadSequence(clock);
    this.flow = new DropFlow(store, this.sequence, host);
  }

  /** Puts the animation's canvas and click target into the page. */
  mount({ layer, covered }: DropSceneElements): void {
    this.canvas = new UploadCanvas(layer, {
      label: () => this.store.uploadLabel,
      onPick: () => void this.flow.pickFile(),
    });
    this.covered = covered;
  }

  onDragDrop(event: FileDragEvent): void {
    this.flow.onDragDrop(event);
  }

  pickFile(): Promise<void> {
    return this.flow.pickFile();
  }

  /** A pointer report within the island: the animation follows it until the drop. */
  pointerMoved(x: number, y: number): void {
    if (this.sequence.active) this.sequence.updateCursor(x, y);
  }

  /** The animation is running (it keeps the frame loop going). */
  active(): boolean {
    return this.sequence.active;
  }

  /** Stops the animation (the island left the drop views or the expanded mode). */
  stop(): void {
    this.sequence.deactivate();
  }

  /** The animation covers the drop views of the expanded island. */
  showing(): boolean {
    const { store } = this;
    return store.mode === "expanded" && this.sequence.active && isDropView(store.view);
  }

  /**
   * A file drag over the island, an animation still waiting for its drop, or
   * one of the drop views holds the expanded island open.
   */
  holding(): boolean {
    const { store, sequence } = this;
    if (store.mode !== "expanded") return false;
    return store.fileDragOver || (sequence.active && !sequence.dropped) || isDropView(store.view);
  }

  /** One frame at page clock `clock` (seconds): draw or hide, then advance the flow. */
  frame(clock: number): void {
    const showing = this.showing();
    this.covered?.classList.toggle("drop-covered", showing);
    if (showing) this.canvas?.draw(this.sequence.frame(), clock);
    else this.canvas?.hideButtons();
    if (this.sequence.active) this.flow.advance();
  }
}
