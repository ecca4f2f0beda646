// Placeholder page bridge: the few calls the pages need until the full
// PageBridge module takes its place.
import { invoke, isInShell, listen, openFileDialog } from "./shell-channel";

export const inShell = isInShell();

export async function invokeQuiet<T = unknown>(cmd: string, args: object = {}): Promise<T | null> {
  if (!inShell) return null;
  try {
    return (await invoke(cmd, args)) as T;
  } catch (error) {
    console.error(`[orvane] ${cmd} failed`, error);
    return null;
  }
}

export async function invokeStrict<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  if (!inShell) throw new Error("not running inside Orvane");
  return (await invoke(cmd, args)) as T;
}

export async function onEvent(event: string, callback: (payload: unknown) => void): Promise<() => void> {
  if (!inShell) return () => undefined;
  return listen(event, callback);
}

export async function pickFiles(): Promise<string[]> {
  if (!inShell) return [];
  try {
    const picked = await openFileDialog({ title: "Choose files for Orvane", multiple: true, directory: false });
    return picked ?? [];
  } catch (error) {
    console.error("[orvane] file picker failed", error);
    return [];
  }
}
