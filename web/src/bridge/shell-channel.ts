// The page's one link to the desktop shell. The shell injects `orvaneShell`
// (a promise of its bridge object) into the application's own pages only;
// everything else on the page reaches the back end through this module.

type Signal<Args extends unknown[]> = {
  connect(handler: (...args: Args) => void): void;
};

interface BridgeObject {
  call(id: number, command: string, argsJson: string): void;
  openFileDialog(id: number, optionsJson: string): void;
  replied: Signal<[number, boolean, string]>;
  event: Signal<[string, string]>;
}

declare global {
  interface Window {
    orvaneShell?: Promise<BridgeObject>;
  }
}

export interface FileDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
}

type Pending = { resolve: (value: unknown) => void; reject: (error: unknown) => void };
type Handler = (payload: unknown) => void;

const pending = new Map<number, Pending>();
const handlers = new Map<string, Set<Handler>>();
let nextId = 1;
let connected: Promise<BridgeObject> | null = null;

function bridge(): Promise<BridgeObject> {
  if (!connected) {
    const ready = window.orvaneShell;
    if (!ready) return Promise.reject("not running inside Orvane");
    connected = ready.then((object) => {
      object.replied.connect(settle);
      object.event.connect(deliver);
      return object;
    });
  }
  return connected;
}

function settle(id: number, ok: boolean, text: string): void {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  if (!ok) {
    call.reject(text);
    return;
  }
  try {
    call.resolve(JSON.parse(text));
  } catch {
    call.reject(`unreadable reply: ${text}`);
  }
}

function deliver(name: string, payloadJson: string): void {
  const listeners = handlers.get(name);
  if (!listeners || listeners.size === 0) return;
  let payload: unknown;
  try {
    payload = JSON.parse(payloadJson);
  } catch {
    return;
  }
  for (const handler of [...listeners]) handler(payload);
}

function send(start: (object: BridgeObject, id: number) => void): Promise<unknown> {
  return bridge().then(
    (object) =>
      new Promise<unknown>((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        start(object, id);
      }),
  );
}

/** True when the page runs inside the desktop shell (decided when the page loads). */
export function isInShell(): boolean {
  return typeof window !== "undefined" && window.orvaneShell !== undefined;
}

/** Sends a command; resolves to its result, rejects with the back end's error text. */
export function invoke(cmd: string, args: object = {}): Promise<unknown> {
  return send((object, id) => object.call(id, cmd, JSON.stringify(args)));
}

/** Listens to a back-end event; returns the function that stops listening. */
export function listen(event: string, handler: (payload: unknown) => void): () => void {
  let listeners = handlers.get(event);
  if (!listeners) {
    listeners = new Set();
    handlers.set(event, listeners);
  }
  listeners.add(handler);
  if (isInShell()) void bridge().catch(() => undefined);
  return () => {
    handlers.get(event)?.delete(handler);
  };
}

/** The native file-open dialog: the chosen paths, or null when cancelled. */
export function openFileDialog(options: FileDialogOptions = {}): Promise<string[] | null> {
  return send((object, id) => object.openFileDialog(id, JSON.stringify(options))) as Promise<string[] | null>;
}
