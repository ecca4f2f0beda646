// FocusGuard: takes the window's keyboard focus for the views that type or
// take files and gives it back for the others. Giving it back makes the window
// lose focus; that blur is the island's own doing, and for a moment after a
// release a blur does not fold the island.

import type { Backend } from "../bridge/page-bridge";
import type { Clock } from "./clock";
import { DROP_VIEWS } from "./view-context";

const BLUR_GUARD_MS = 500;
const CHAT_FOCUS_DELAY_MS = 120;

export class FocusGuard {
  private taken = false;
  private releasedAt = 0;
  private chatFocusTimer: number | null = null;
  private lastView: string | null = null;

  constructor(
    private readonly clock: Clock,
    private readonly backend: typeof Backend,
    /** Focuses the chat view's input. */
    private readonly focusChat: () => void,
  ) {}

  /** A blur now follows the island's own release of the focus. */
  blurIsOwn(): boolean {
    return this.clock.now() - this.releasedAt < BLUR_GUARD_MS;
  }

  release(): void {
    this.taken = false;
    this.releasedAt = this.clock.now();
    if (this.chatFocusTimer !== null) {
      this.clock.clearTimeout(this.chatFocusTimer);
      this.chatFocusTimer = null;
    }
    void this.backend.focusWindow(false);
  }

  /** The next step runs whatever the view, as at a new opening. */
  forgetView(): void {
    this.lastView = null;
  }

  /** The focus step for the expanded island's view; it runs once for each new view. */
  step(view: string, fileDragOver: boolean): void {
    if (view === this.lastView) return;
    this.lastView = view;
    if (view === "prompt") {
      this.take();
      if (this.chatFocusTimer !== null) this.clock.clearTimeout(this.chatFocusTimer);
      this.chatFocusTimer = this.clock.setTimeout(() => {
        this.chatFocusTimer = null;
        this.focusChat();
      }, CHAT_FOCUS_DELAY_MS);
    } else if (view === "upload" && !fileDragOver) {
      this.take();
    } else if (this.taken && !DROP_VIEWS.has(view)) {
      this.release();
    }
  }

  private take(): void {
    this.taken = true;
    void this.backend.focusWindow(true);
  }
}
