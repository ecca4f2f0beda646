// DropIntake: files dragged onto the island or picked in the file dialog. It
// opens the drop area while a file is dragged over the island, swallows the
// dropped files with the drop animation, attaches them to the next chat
// question and has each one copied into the inbox through "ingest_file".

import type { FileDragEvent } from "../../bridge/page-bridge";
import { failureText } from "../failure-text";
import type { DropHost } from "../island-hooks";
import type { Attachment, IslandStore } from "../island-state";
import type { UploadSequence } from "./upload-sequence";

/** What the drop intake needs of the island controller: its part of the drop host. */
export type DropIntakeHost = Pick<DropHost, "store" | "backend" | "alert" | "setView" | "focusChatInput" | "bot">;

/** Seconds from the drop to the end of the animation's progress bar, before the duration. */
const BAR_END_AFTER_DROP = 1.3;
/** Seconds from the end of the progress bar to the chat view. */
const PROMPT_AFTER_BAR_END = 0.45;

function pathsOf(event: FileDragEvent): string[] {
  return "paths" in event && Array.isArray(event.paths) ? event.paths : [];
}

/** The label after "Uploading ": the single file's name, else the number of files. */
export function uploadLabelFor(added: readonly Attachment[]): string {
  return added.length === 1 ? added[0].name : `${added.length} files`;
}

export class DropIntake {
  /** The bot has jumped at the end of this drop's progress bar. */
  private jumped = false;
  private pickerOpen = false;

  private readonly store: IslandStore;

  constructor(
    private readonly host: DropIntakeHost,
    private readonly sequence: UploadSequence,
  ) {
    this.store = host.store;
  }

  /** The chat view is open and the drop animation is not covering anything. */
  private chatOpen(): boolean {
    const { store } = this;
    return store.mode === "expanded" && store.view === "prompt" && !this.sequence.active;
  }

  /** One event from `onFileDrag`. */
  onDragDrop(event: FileDragEvent): void {
    const { store } = this;
    const paths = pathsOf(event);
    if (event.type !== "over") {
      const count = "paths" in event && Array.isArray(event.paths) ? event.paths.length : 0;
      void this.host.backend.log(`drag ${event.type} ${count} file(s)`);
    }
    if (store.paused) return;

    if (this.chatOpen()) {
      const over = event.type === "enter" || event.type === "over";
      if (over === store.fileDragOver && event.type !== "drop") return;
      store.fileDragOver = over;
      if (event.type === "drop" && paths.length > 0) {
        this.attach(paths);
        this.host.focusChatInput();
      }
      store.notify();
      return;
    }

    switch (event.type) {
      case "enter":
      case "over": {
        if (store.fileDragOver) return;
        store.fileDragOver = true;
        this.host.bot.setDropReady(true);
        // Opening the island passes through its default view, which stops
        // any drop animation; so the island opens first and the animation
        // starts on the drop area.
        this.host.alert("upload");
        this.sequence.enterZone(store.mouseInIsland.x, store.mouseInIsland.y);
        return;
      }
      case "leave": {
        if (!store.fileDragOver) return;
        store.fileDragOver = false;
        this.host.bot.setDropReady(false);
        store.notify();
        return;
      }
      case "drop": {
        store.fileDragOver = false;
        if (paths.length === 0) {
          this.host.bot.setDropReady(false);
          this.host.setView(store.defaultView());
          return;
        }
        this.swallow(paths);
        return;
      }
    }
  }

  /** Takes dropped files with the drop animation. */
  swallow(paths: readonly string[]): void {
    const { store, sequence, host } = this;
    const added = this.attach(paths);
    if (added.length === 0) {
      host.bot.setDropReady(false);
      sequence.deactivate();
      host.setView("prompt");
      return;
    }
    store.uploadLabel = uploadLabelFor(added);
    this.jumped = false;
    host.bot.setDropReady(false);
    store.uploadProgress = 0;
    host.setView("uploading");
    // A drop that arrives without its entry (or after the island folded
    // meanwhile) still gets a whole animation.
    if (!sequence.active) sequence.enterZone(store.mouseInIsland.x, store.mouseInIsland.y);
    sequence.performDrop(store.uploadDuration);
  }

  /** Adds attachments and starts their copies; returns those added. */
  attach(paths: readonly string[]): Attachment[] {
    const { store } = this;
    const added = store.addAttachments(paths);
    for (const attachment of added) {
      const still = () => store.attachments.find((a) => a.id === attachment.id);
      this.host.backend.ingestFile(attachment.source).then(
        (copy) => {
          const current = still();
          if (!current) return;
          current.path = copy.path;
          store.notify();
        },
        (error: unknown) => {
          if (!still()) return;
          store.removeAttachment(attachment.id);
          store.showAttachNotice(`${attachment.name}: ${failureText(error)}`);
        },
      );
    }
    return added;
  }

  /** Opens the file picker and treats the files picked as a drop. */
  async pickFile(): Promise<void> {
    if (this.pickerOpen || this.store.paused) return;
    this.pickerOpen = true;
    this.jumped = false;
    let paths: string[];
    try {
      paths = await this.host.backend.pickFiles();
    } finally {
      this.pickerOpen = false;
    }
    if (paths.length === 0) return;
    void this.host.backend.log(`picked ${paths.length} file(s)`);
    this.store.fileDragOver = false;
    this.onDragDrop({ type: "enter", paths });
    this.onDragDrop({ type: "drop", paths });
  }

  /** Every frame while the drop animation is active. */
  advance(): void {
    const { sequence, store } = this;
    if (!sequence.active || !sequence.dropped) return;
    const barEnd = BAR_END_AFTER_DROP + store.uploadDuration;
    const s = sequence.secondsSinceDrop();
    if (s >= barEnd && !this.jumped) {
      this.jumped = true;
      this.host.bot.jump();
    }
    if (s >= barEnd + PROMPT_AFTER_BAR_END && store.view === "uploading") this.host.setView("prompt");
  }
}
