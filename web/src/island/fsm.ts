// IslandFsm: the island's state machine. Four states, nine inputs and two
// timers; the controller turns its transitions into modes and views.

import type { Clock } from "./clock";

export type FsmState = "hidden" | "petit" | "home" | "greet";
export type FsmInput =
  | "launch"
  | "mouseEntered"
  | "mouseLeft"
  | "click"
  | "greetComplete"
  | "reveal"
  | "forceHome"
  | "forcePetit"
  | "forceHidden";

export type TransitionCallback = (from: FsmState, to: FsmState) => void;

type TimerName = "homeCollapse" | "greetCollapse";

interface PendingTimer {
  id: number;
}

export class IslandFsm {
  state: FsmState = "hidden";
  /** Seconds from the pointer leaving the panel to its fold; the setting once applied. */
  homeToPetitDelay = 15;
  readonly greetAutoCollapseDelay = 0.6;
  readonly greetHoverCollapseDelay = 10;
  /** While true, an expiring auto-close timer starts again instead of folding. */
  holdOpen: () => boolean = () => false;

  private readonly timers: Record<TimerName, PendingTimer | null> = {
    homeCollapse: null,
    greetCollapse: null,
  };

  constructor(
    private readonly clock: Clock,
    private readonly onTransition: TransitionCallback,
  ) {}

  pending(timer: TimerName): boolean {
    return this.timers[timer] !== null;
  }

  input(input: FsmInput): void {
    const s = this.state;
    switch (input) {
      case "launch":
        this.cancelTimers();
        this.go("greet");
        break;
      case "mouseEntered":
        if (s === "hidden") {
          this.cancelTimers();
          this.go("petit");
        } else if (s === "home") {
          this.cancel("homeCollapse");
        } else if (s === "greet") {
          this.start("greetCollapse", this.greetHoverCollapseDelay);
        }
        break;
      case "mouseLeft":
        if (s === "home") {
          this.start("homeCollapse", this.homeToPetitDelay);
        } else if (s === "greet") {
          this.cancel("greetCollapse");
          this.go("petit");
        }
        break;
      case "click":
        if (s === "petit") {
          this.cancelTimers();
          this.go("home");
        }
        break;
      case "greetComplete":
        if (s === "greet" && !this.pending("greetCollapse")) {
          this.start("greetCollapse", this.greetAutoCollapseDelay);
        }
        break;
      case "reveal":
        if (s === "hidden") {
          this.cancelTimers();
          this.go("petit");
        }
        break;
      case "forceHome":
        this.cancelTimers();
        this.go("home");
        break;
      case "forcePetit":
        this.cancelTimers();
        this.go("petit");
        break;
      case "forceHidden":
        this.cancelTimers();
        this.go("hidden");
        break;
    }
  }

  private go(to: FsmState): void {
    const from = this.state;
    if (from === to) return;
    this.state = to;
    this.onTransition(from, to);
  }

  private cancel(timer: TimerName): void {
    const pending = this.timers[timer];
    if (pending) this.clock.clearTimeout(pending.id);
    this.timers[timer] = null;
  }

  private cancelTimers(): void {
    this.cancel("homeCollapse");
    this.cancel("greetCollapse");
  }

  // (Re)starts a timer for the current state; when it expires in any other
  // state it does nothing.
  private start(timer: TimerName, seconds: number): void {
    this.cancel(timer);
    const startedIn = this.state;
    const entry: PendingTimer = { id: 0 };
    entry.id = this.clock.setTimeout(() => {
      if (this.timers[timer] !== entry) return;
      this.timers[timer] = null;
      if (this.state !== startedIn) return;
      this.expire(timer);
    }, seconds * 1000);
    this.timers[timer] = entry;
  }

  private expire(timer: TimerName): void {
    if (timer === "homeCollapse") {
      if (this.holdOpen()) this.start("homeCollapse", this.homeToPetitDelay);
      else this.go("petit");
    } else {
      this.go("petit");
    }
  }
}
