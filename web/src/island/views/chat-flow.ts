// Sending one chat question: what goes to "chat_send", how the answer or the
// failure comes back into the store, and the one-question-at-a-time rule. The
// chat view hands it the input's text and supplies the few DOM hooks.

import { failureText } from "../failure-text";
import type { ViewContext } from "../view-context";
import { DEFAULT_PARTNER, filesOf, nextEntryId, queryFor, turnsOf } from "./chat-history";

export interface ChatFlowHooks {
  clearInput(): void;
  focusInput(): void;
  /** The question went out or came back: the input is disabled while one is out. */
  busyChanged(out: boolean): void;
  /** Re-aims the island's height after the log grew. */
  resize(): void;
}

export class ChatFlow {
  private out = false;

  constructor(
    private readonly context: ViewContext,
    private readonly hooks: ChatFlowHooks,
  ) {}

  /** A question is out and its answer has not come back. */
  get questionOut(): boolean {
    return this.out;
  }

  /** Sends the input as a question; resolves once its answer or failure is in the store. */
  async send(input: string): Promise<void> {
    if (this.out) return;
    const { store, backend } = this.context;
    const query = queryFor(input, store.attachments.length);
    if (query === null) return;

    // A partner that is not run in the app is asked in its own web chat; the
    // input and the attachments stay for when the user comes back.
    const partner = store.chatPartner();
    if (store.connectionOf(partner.provider) !== "app") {
      void backend.openWebChat(partner.provider);
      return;
    }

    this.hooks.clearInput();
    this.setOut(true);

    const history = turnsOf(store.chatHistory);
    const files = filesOf(store.attachments);

    store.attachments = [];
    store.chatHistory.push({
      id: nextEntryId(store.chatHistory),
      role: "user",
      content: query,
      ...(files.length > 0 ? { files: files.map((f) => f.name), paths: files.map((f) => f.path) } : {}),
    });
    store.stateOverride = "thinking";
    store.notify();
    this.hooks.resize();

    try {
      const reply = await backend.chatSend(partner.provider, query, null, files, history);
      store.chatHistory.push({
        id: nextEntryId(store.chatHistory),
        role: "assistant",
        content: reply?.text ?? "",
        provider: partner.task?.name ?? DEFAULT_PARTNER.name,
        color: partner.task?.color ?? DEFAULT_PARTNER.color,
      });
      store.stateOverride = null;
    } catch (error) {
      store.stateOverride = null;
      store.noteMessage = failureText(error);
      // A folded island shows the note when it next opens.
      if (store.mode === "expanded") this.context.setView("note");
      else store.resumeView = "note";
    }

    this.setOut(false);
    store.notify();
    this.hooks.resize();
    this.hooks.focusInput();
  }

  private setOut(out: boolean): void {
    this.out = out;
    this.hooks.busyChanged(out);
  }
}
