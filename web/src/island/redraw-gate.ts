// RedrawGate: the canvas redraws of one frame. A canvas whose picture moved
// by a step that shows redraws at once; one whose change would not show yet
// is held, and redrawn only if the frame redraws some canvas anyway. The
// bots' slow drift then costs a composited frame only when it shows, and the
// canvases that drift move together in that frame.

export class RedrawGate {
  private drawing = false;
  private held: (() => void)[] = [];

  /** A canvas whose picture changed; `shows` when by a step that shows. */
  offer(shows: boolean, redraw: () => void): void {
    if (shows) {
      this.drawing = true;
      redraw();
    } else {
      this.held.push(redraw);
    }
  }

  /** Ends the frame: the held redraws run if any canvas was redrawn. */
  close(): void {
    if (this.drawing) for (const redraw of this.held) redraw();
    this.held = [];
    this.drawing = false;
  }
}

/** For a canvas drawn on its own: every change is drawn at once. */
export const DRAW_AT_ONCE = { offer: (_shows: boolean, redraw: () => void) => redraw() };

export type Redraws = Pick<RedrawGate, "offer">;
