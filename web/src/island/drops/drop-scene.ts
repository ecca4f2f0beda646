// DropScene: the drop intake and the drop animation as the island controller
// drives them. The controller forwards the pointer and the file drags, stops
// the animation when the island leaves the drop views, and calls `frame` once
// per frame.

import type { FileDragEvent } from "../../bridge/page-bridge";
import type { DropFlow, DropHost } from "../island-hooks";
import { UploadCanvas } from "./upload-canvas";
import { UploadSequence } from "./upload-sequence";
import { DropIntake, type DropIntakeHost } from "./drop-intake";

/** The intake's part of the drop host, with the clock and the layer the animation draws by. */
export type DropSceneHost = DropIntakeHost & Pick<DropHost, "now" | "uploadLayer">;

export class DropScene implements DropFlow {
  readonly sequence: UploadSequence;
  readonly intake: DropIntake;
  private readonly canvas: UploadCanvas;

  constructor(host: DropSceneHost) {
    this.sequence = new UploadSequence(() => host.now() / 1000);
    this.intake = new DropIntake(host, this.sequence);
    this.canvas = new UploadCanvas(host.uploadLayer, {
      label: () => host.store.uploadLabel,
      onPick: () => this.pickFile(),
    });
  }

  /** The animation is active, from a drag's entry until it is stopped. */
  active(): boolean {
    return this.sequence.active;
  }

  /** The active animation has had its drop. */
  dropped(): boolean {
    return this.sequence.dropped;
  }

  /** Stops the animation (the island left the drop views or the expanded mode). */
  stop(): void {
    this.sequence.deactivate();
  }

  /** A pointer report in island coordinates: the animation follows it until the drop. */
  followPointer(x: number, y: number): void {
    if (this.sequence.active) this.sequence.updateCursor(x, y);
  }

  /** One frame at page clock `now` (ms): draw or hide, then advance the intake. */
  frame(showing: boolean, now: number): void {
    if (showing) this.canvas.draw(this.sequence.frame(), now / 1000);
    else this.canvas.hideButtons();
    if (this.sequence.active) this.intake.advance();
  }

  onDragDrop(event: FileDragEvent): void {
    this.intake.onDragDrop(event);
  }

  pickFile(): void {
    void this.intake.pickFile();
  }
}

/** The drop flow the island page wires into its controller. */
export function createDropFlow(host: DropHost): DropFlow {
  return new DropScene(host);
}
