// PageBridge: the one module of the pages that talks to the desktop shell.
// Outside the shell (a page opened in an ordinary browser) every operation
// falls back to something harmless.

import * as channel from "./shell-channel";
import type { FileDialogOptions } from "./shell-channel";

// ---------------------------------------------------------------------------
// Records exchanged with the back end (JSON objects, keys as the commands use them).

/** "app", "web" or "off"; the back end stores any text, so the page reads text. */
export type ConnectionMode = string;
export type Provider = "claude" | "search" | "chatgpt" | "cursor" | "copilot";
export type Ai = "claude" | "chatgpt" | "cursor" | "copilot";

export interface Settings {
  soundEnabled: boolean;
  soundVolume: number;
  autoCloseInterval: number;
  absenceInterval: number;
  activeIntegrations: string[];
  screen: string;
  autostart: boolean;
  model: string;
  setupDone: boolean;
  connections: Record<string, ConnectionMode>;
  checkUpdates: boolean;
}

/**
 * The settings a page holds until the back end's arrive (and keeps outside the
 * shell): the back end's defaults, which a test holds against the back end's
 * own default settings file.
 */
export const fallbackSettings: Settings = {
  soundEnabled: true,
  soundVolume: 0.12,
  autoCloseInterval: 15,
  absenceInterval: 180,
  activeIntegrations: ["integration_resend", "integration_n8n", "integration_vercel", "integration_github"],
  screen: "primary",
  autostart: false,
  model: "claude-opus-5",
  setupDone: false,
  connections: {},
  checkUpdates: true,
};

export interface ScreenInfo {
  x: number;
  y: number;
  width: number;
  height: number;
  scale: number;
}

export interface BootInfo {
  settings: Settings;
  screen: ScreenInfo;
  version: string;
  cursorPoll: boolean;
}

export interface ChatTurn {
  role: string;
  content: string;
  provider?: string | null;
  files?: string[];
}

export interface ChatFile {
  name: string;
  path: string;
}

export interface ChatContext {
  kind: "window";
  app_name: string;
  title: string;
  url?: string;
}

export interface ChatReply {
  text: string;
}

export interface IngestedFile {
  name: string;
  path: string;
  size: number;
}

export interface Release {
  version: string;
  url: string;
  notes: string;
}

export interface Point {
  x: number;
  y: number;
}

/** The back end's "file-drag" payload. */
export interface FileDragPayload {
  type: "enter" | "leave" | "drop";
  paths: string[];
}

/** What `onFileDrag` hands its callback: the back end's payload, or the reshaped form of a webview drag. */
export type FileDragEvent =
  | FileDragPayload
  | { type: "enter"; paths: string[]; position: Point }
  | { type: "over"; position: Point }
  | { type: "drop"; paths: string[]; position: Point }
  | { type: "leave" };

// ---------------------------------------------------------------------------
// The shell's page interface, as this module needs it.

/** One of the webview's own drag-and-drop events, with the shell's payload. */
export interface WebviewDrag {
  kind: "enter" | "over" | "drop" | "leave";
  payload: unknown;
}

export interface ShellPort {
  /** True when the shell's bridge object is present in the page. */
  isInShell(): boolean;
  /** Runs a back-end command; rejects with the back end's error text. */
  invoke(cmd: string, args: object): Promise<unknown>;
  /** Listens to a back-end event from any source; returns the unlisten function. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  /** The native file-open dialog; null when cancelled. */
  openFileDialog(options: FileDialogOptions): Promise<string[] | null>;
  /** The current webview's own file drags; returns the unsubscribe function. */
  onWebviewDrag(handler: (drag: WebviewDrag) => void): () => void;
  /** The current window's focus changes (true on focus, false on blur). */
  onWindowFocus(handler: (focused: boolean) => void): () => void;
}

/** The webview's own drag events, by kind: sent by a Windows shell before its drop target is in, never by Qt's. */
export const WEBVIEW_DRAG_EVENTS: ReadonlyArray<readonly [string, WebviewDrag["kind"]]> = [
  ["webview-drag-enter", "enter"],
  ["webview-drag-over", "over"],
  ["webview-drop", "drop"],
  ["webview-drag-leave", "leave"],
];

/** The port over the shell's channel module: the one used unless a test replaces it. */
export const channelPort: ShellPort = {
  isInShell: () => channel.isInShell(),
  invoke: (cmd, args) => channel.invoke(cmd, args),
  listen: (event, handler) => channel.listen(event, handler),
  openFileDialog: (options) => channel.openFileDialog(options),
  onWebviewDrag(handler) {
    const offs = WEBVIEW_DRAG_EVENTS.map(([event, kind]) =>
      channel.listen(event, (payload) => handler({ kind, payload })),
    );
    return () => offs.forEach((off) => off());
  },
  onWindowFocus(handler) {
    const onFocus = () => handler(true);
    const onBlur = () => handler(false);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
    };
  },
};

let port: ShellPort = channelPort;

/** True when the page runs inside the desktop shell; fixed when the port is set. */
export let inShell: boolean = port.isInShell();

/** Replaces the shell port (tests use a fake) and recomputes `inShell`. */
export function setShellPort(next: ShellPort): void {
  port = next;
  inShell = next.isInShell();
}

export const NOT_IN_SHELL = "not running inside Orvane";
export const PICK_FILES_TITLE = "Choose files for Orvane";

// ---------------------------------------------------------------------------
// Commands

/** Runs a command; a failure becomes a console line and null. Never rejects. */
export async function invokeQuiet<T = unknown>(cmd: string, args: object = {}): Promise<T | null> {
  if (!inShell) return null;
  try {
    return (await port.invoke(cmd, args)) as T;
  } catch (err) {
    console.error(`[orvane] ${cmd} failed`, err);
    return null;
  }
}

/** Runs a command; rejects with an Error whose message is the back end's error text. */
export async function invokeStrict<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  if (!inShell) throw new Error(NOT_IN_SHELL);
  try {
    return (await port.invoke(cmd, args)) as T;
  } catch (err) {
    throw err instanceof Error ? err : new Error(String(err));
  }
}

function pathList(picked: unknown): string[] {
  if (typeof picked === "string") return [picked];
  if (Array.isArray(picked)) return picked.filter((p): p is string => typeof p === "string");
  return [];
}

/** The page-side command table: one method per back-end command in use. */
export const Backend = {
  boot: () => invokeQuiet<BootInfo>("boot"),
  saveSettings: (settings: Settings) => invokeQuiet<null>("save_settings", { settings }),
  setCollapsed: (collapsed: boolean) => invokeQuiet<null>("set_collapsed", { collapsed }),
  setIslandRect: (x: number, y: number, width: number, height: number) =>
    invokeQuiet<null>("set_island_rect", { x, y, width, height }),
  focusWindow: (focused: boolean) => invokeQuiet<null>("focus_window", { focused }),
  reposition: () => invokeQuiet<null>("reposition"),
  openUrl: (url: string) => invokeQuiet<null>("open_url", { url }),
  openSettingsWindow: () => invokeQuiet<null>("open_settings_window"),
  /** The native file-open dialog, several files, no folders; [] when cancelled or failed. */
  async pickFiles(): Promise<string[]> {
    if (!inShell) return [];
    try {
      return pathList(await port.openFileDialog({ multiple: true, title: PICK_FILES_TITLE }));
    } catch (err) {
      console.error("[orvane] file picker failed", err);
      return [];
    }
  },
  log: (message: string) => invokeQuiet<null>("log_line", { message }),
  chatSend: (provider: Provider, query: string, context: ChatContext | null, files: ChatFile[], history: ChatTurn[]) =>
    invokeStrict<ChatReply>("chat_send", { provider, query, context, files, history }),
  ingestFile: (path: string) => invokeStrict<IngestedFile>("ingest_file", { path }),
  secretPresent: (key: string) => invokeQuiet<boolean>("secret_present", { key }),
  refreshIntegration: (id: string) => invokeQuiet<null>("refresh_integration", { id }),
  openN8n: () => invokeQuiet<null>("open_n8n"),
  setPaused: (paused: boolean) => invokeQuiet<null>("set_paused", { paused }),
  openSetupWindow: () => invokeQuiet<null>("open_setup_window"),
  setupInstalled: (ai: Ai) => invokeQuiet<boolean>("setup_installed", { ai }),
  setupInstall: (ai: Ai) => invokeStrict<null>("setup_install", { ai }),
  setupLogin: (ai: Ai) => invokeStrict<null>("setup_login", { ai }),
  setupTest: (ai: Ai) => invokeStrict<null>("setup_test", { ai }),
  finishSetup: (connections: Record<string, ConnectionMode>) => invokeQuiet<null>("finish_setup", { connections }),
  openWebChat: (provider: Provider) => invokeQuiet<null>("open_web_chat", { provider }),
  donateUrl: () => invokeQuiet<string>("donate_url"),
  openDonate: () => invokeQuiet<null>("open_donate_page"),
  updateInfo: () => invokeQuiet<Release>("update_info"),
  checkUpdate: () => invokeStrict<Release | null>("check_update"),
  openUpdate: () => invokeQuiet<null>("open_update"),
};

// ---------------------------------------------------------------------------
// Events

const noop = () => {};

function once(off: () => void): () => void {
  let done = false;
  return () => {
    if (done) return;
    done = true;
    off();
  };
}

/** Listens to a back-end event; resolves to the function that stops listening. */
export async function onEvent<T = unknown>(event: string, callback: (payload: T) => void): Promise<() => void> {
  if (!inShell) return noop;
  return once(port.listen(event, (payload) => callback(payload as T)));
}

/** The current window's focus (true) and blur (false); never fires outside the shell. */
export async function onWindowFocus(callback: (focused: boolean) => void): Promise<() => void> {
  if (!inShell) return noop;
  return once(port.onWindowFocus(callback));
}

function pointOf(payload: unknown): Point {
  const position = (payload as { position?: unknown } | null)?.position as { x?: unknown; y?: unknown } | undefined;
  const x = Number(position?.x);
  const y = Number(position?.y);
  return { x: Number.isFinite(x) ? x : 0, y: Number.isFinite(y) ? y : 0 };
}

function pathsOf(payload: unknown): string[] {
  const paths = (payload as { paths?: unknown } | null)?.paths;
  return Array.isArray(paths) ? pathList(paths) : [];
}

function reshapeWebviewDrag(drag: WebviewDrag): FileDragEvent {
  switch (drag.kind) {
    case "enter":
      return { type: "enter", paths: pathsOf(drag.payload), position: pointOf(drag.payload) };
    case "over":
      return { type: "over", position: pointOf(drag.payload) };
    case "drop":
      return { type: "drop", paths: pathsOf(drag.payload), position: pointOf(drag.payload) };
    default:
      return { type: "leave" };
  }
}

/**
 * File drags from both sources, the back end's "file-drag" event (payload passed
 * unchanged) and the webview's own drag events (reshaped), to one callback.
 * Resolves to one function that ends both subscriptions.
 */
export async function onFileDrag(callback: (event: FileDragEvent) => void): Promise<() => void> {
  if (!inShell) return noop;
  const offBackend = port.listen("file-drag", (payload) => callback(payload as FileDragEvent));
  const offWebview = port.onWebviewDrag((drag) => callback(reshapeWebviewDrag(drag)));
  return once(() => {
    offBackend();
    offWebview();
  });
}
