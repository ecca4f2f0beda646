// Starts the island page as it starts in the shell, on a fake shell and a fake
// clock: "boot" answers with the fallback settings and these changes, and the
// island is built in a fresh root element.
import { fallbackSettings, setShellPort, type Settings } from "../../src/bridge/page-bridge";
import type { IslandController } from "../../src/island/controller";
import type { IslandModules } from "../../src/island/island-hooks";
import { IslandStore } from "../../src/island/island-state";
import { startIsland } from "../../src/island/start-island";
import type { FakeShell } from "../fake-shell";
import { FakeClock } from "./fake-clock";

export interface TestIsland {
  clock: FakeClock;
  store: IslandStore;
  island: IslandController;
  /** Aborting it ends the island's document-wide listeners. */
  listeners: AbortController;
}

export async function startTestIsland(
  shell: FakeShell,
  settings: Partial<Settings>,
  modules: IslandModules,
): Promise<TestIsland> {
  shell.answer("boot", () => ({
    settings: { ...fallbackSettings, ...settings },
    screen: { x: 0, y: 0, width: 1920, height: 1080, scale: 1 },
    version: "1.0.2",
    cursorPoll: true,
  }));
  setShellPort(shell);
  const listeners = new AbortController();
  const clock = new FakeClock();
  const store = new IslandStore();
  document.body.innerHTML = '<div id="root"></div>';
  const island = (await startIsland({
    clock,
    store,
    root: document.getElementById("root"),
    signal: listeners.signal,
    modules,
  }))!;
  return { clock, store, island, listeners };
}
