import type { ShellPort, WebviewDrag } from "../src/bridge/page-bridge";
import type { FileDialogOptions } from "../src/bridge/shell-channel";

type Answer = (args: object) => unknown;

/** A shell port that records what the page sends and lets a test emit events. */
export class FakeShell implements ShellPort {
  calls: { cmd: string; args: object }[] = [];
  answers = new Map<string, Answer>();
  dialogOptions: FileDialogOptions[] = [];
  dialogAnswer: () => Promise<string[] | null> = () => Promise.resolve(null);
  private handlers = new Map<string, Set<(payload: unknown) => void>>();
  private dragHandlers = new Set<(drag: WebviewDrag) => void>();
  private focusHandlers = new Set<(focused: boolean) => void>();

  constructor(private readonly inside = true) {}

  isInShell(): boolean {
    return this.inside;
  }

  /** Answers `cmd` with the function's result; a thrown value becomes the rejection. */
  answer(cmd: string, fn: Answer): this {
    this.answers.set(cmd, fn);
    return this;
  }

  async invoke(cmd: string, args: object): Promise<unknown> {
    this.calls.push({ cmd, args });
    const fn = this.answers.get(cmd);
    return fn ? fn(args) : null;
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    const set = this.handlers.get(event) ?? new Set();
    this.handlers.set(event, set);
    const entry = (payload: unknown) => handler(payload);
    set.add(entry);
    return () => set.delete(entry);
  }

  openFileDialog(options: FileDialogOptions): Promise<string[] | null> {
    this.dialogOptions.push(options);
    return this.dialogAnswer();
  }

  onWebviewDrag(handler: (drag: WebviewDrag) => void): () => void {
    const entry = (drag: WebviewDrag) => handler(drag);
    this.dragHandlers.add(entry);
    return () => this.dragHandlers.delete(entry);
  }

  onWindowFocus(handler: (focused: boolean) => void): () => void {
    const entry = (focused: boolean) => handler(focused);
    this.focusHandlers.add(entry);
    return () => this.focusHandlers.delete(entry);
  }

  emit(event: string, payload: unknown): void {
    for (const h of [...(this.handlers.get(event) ?? [])]) h(payload);
  }

  drag(kind: WebviewDrag["kind"], payload: unknown = null): void {
    for (const h of [...this.dragHandlers]) h({ kind, payload });
  }

  focus(focused: boolean): void {
    for (const h of [...this.focusHandlers]) h(focused);
  }

  listenerCount(): number {
    let n = this.dragHandlers.size + this.focusHandlers.size;
    for (const set of this.handlers.values()) n += set.size;
    return n;
  }
}
