// The setup wizard's model and actions, without the page: which step shows,
// each AI's status and connection, and the one action that may run at a time.
import { Backend, type Ai } from "../bridge/page-bridge";
import { setupAis, type SetupStatus } from "./setup-ais";

export const LAST_STEP = 5;

/** A failure's text as the card shows it: without a leading "Error:" and the blanks after it. */
export function failureText(failure: unknown): string {
  const text = failure instanceof Error ? failure.message : String(failure);
  return text.replace(/^Error:\s*/, "");
}

export interface WizardHooks {
  /** Draws the page again from the model. */
  redraw(): void;
  /** An AI was connected: the bot jumps. */
  celebrate(): void;
}

export class Wizard {
  connections: Record<string, string> = {};
  statuses: Partial<Record<Ai, SetupStatus>> = {};
  errors: Partial<Record<Ai, string>> = {};
  step = 0;
  busy = false;
  donationPage = "";

  constructor(private readonly hooks: WizardHooks) {}

  statusOf(ai: Ai): SetupStatus {
    return this.statuses[ai] ?? "idle";
  }

  /** The stored connections at start: "app" counts as connected, "web" as the web chosen. */
  loadConnections(stored: Record<string, unknown> | null | undefined): void {
    for (const ai of setupAis) {
      if (!stored || !Object.hasOwn(stored, ai.id)) continue;
      const mode = stored[ai.id];
      if (typeof mode !== "string") continue;
      this.connections[ai.id] = mode;
      if (mode === "app") this.statuses[ai.id] = "ok";
      else if (mode === "web") this.statuses[ai.id] = "web";
    }
  }

  /** Connections changed elsewhere: taken over as they are; statuses stay. */
  mergeConnections(changed: Record<string, unknown> | null | undefined): void {
    for (const [key, mode] of Object.entries(changed ?? {})) {
      if (typeof mode === "string") this.connections[key] = mode;
    }
  }

  goToStep(n: number): void {
    this.step = Math.min(LAST_STEP, Math.max(0, Math.round(n)));
    this.hooks.redraw();
  }

  /** Runs one slow action at a time; a failure leaves the AI in "error" with its text. */
  async runExclusive(ai: Ai, action: () => Promise<void>): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    this.hooks.redraw();
    try {
      await action();
    } catch (failure) {
      this.statuses[ai] = "error";
      this.errors[ai] = failureText(failure);
    } finally {
      this.busy = false;
      this.hooks.redraw();
    }
  }

  private setStatus(ai: Ai, status: SetupStatus): void {
    this.statuses[ai] = status;
    this.hooks.redraw();
  }

  private markConnected(ai: Ai): void {
    this.connections[ai] = "app";
    this.statuses[ai] = "ok";
    this.hooks.celebrate();
  }

  /** Installs the program when it is missing, tests it when it is there, else opens the login. */
  connectAi(ai: Ai): Promise<void> {
    return this.runExclusive(ai, async () => {
      if ((await Backend.setupInstalled(ai)) !== true) {
        this.setStatus(ai, "installing");
        await Backend.setupInstall(ai);
      } else {
        this.setStatus(ai, "testing");
        try {
          await Backend.setupTest(ai);
          this.markConnected(ai);
          return;
        } catch {
          // Not logged in yet, most likely: the login comes next.
        }
      }
      await Backend.setupLogin(ai);
      this.statuses[ai] = "login";
    });
  }

  /** After the login: tests the AI once more. */
  checkAi(ai: Ai): Promise<void> {
    return this.runExclusive(ai, async () => {
      this.setStatus(ai, "testing");
      await Backend.setupTest(ai);
      this.markConnected(ai);
    });
  }

  reopenLogin(ai: Ai): Promise<void> {
    return this.runExclusive(ai, async () => {
      await Backend.setupLogin(ai);
      this.statuses[ai] = "login";
    });
  }

  useWeb(ai: Ai): void {
    this.connections[ai] = "web";
    this.statuses[ai] = "web";
    void Backend.openWebChat(ai);
    this.hooks.redraw();
  }

  skipAi(ai: Ai): void {
    this.connections[ai] = "off";
    this.statuses[ai] = "idle";
    this.goToStep(this.step + 1);
  }

  /** Stores the connections (untouched AIs "off") and starts over at the introduction. */
  finishWizard(): void {
    for (const ai of setupAis) {
      if (!Object.hasOwn(this.connections, ai.id)) this.connections[ai.id] = "off";
    }
    void Backend.finishSetup({ ...this.connections });
    this.goToStep(0);
  }
}
