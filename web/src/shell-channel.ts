// Page-side end of the desktop shell's channel. This stand-in answers as a page
// opened outside the shell: nothing is sent and no event ever arrives.

export interface FileDialogFilter {
  name: string;
  extensions: string[];
}

export interface FileDialogOptions {
  multiple?: boolean;
  title?: string;
  filters?: FileDialogFilter[];
}

export function isInShell(): boolean {
  return false;
}

export function invoke(cmd: string, _args: object): Promise<unknown> {
  return Promise.reject(new Error(`no shell to run ${cmd}`));
}

export function listen(_event: string, _handler: (payload: unknown) => void): () => void {
  return () => {};
}

export function openFileDialog(_options: FileDialogOptions): Promise<string[] | null> {
  return Promise.resolve(null);
}
