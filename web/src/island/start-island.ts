// The island page's start-up: build the controller, read the settings from
// "boot", subscribe to the back end's events in order, then greet.

import { Backend, inShell, onEvent, onFileDrag, onWindowFocus, type BootInfo, type Point } from "../bridge/page-bridge";
import { pageClock, type Clock } from "./clock";
import { IslandController } from "./controller";
import type { IslandModules } from "./island-hooks";
import { store as sharedStore, type IslandStore } from "./island-state";

export interface StartOptions {
  modules?: IslandModules;
  clock?: Clock;
  store?: IslandStore;
  /** The page's element that the island is built in; "root" by default. */
  root?: HTMLElement | null;
  /** Ends the controller's document-wide listeners. */
  signal?: AbortSignal;
}

/** Starts the island page; resolves to its controller, or null without a root element. */
export async function startIsland(options: StartOptions = {}): Promise<IslandController | null> {
  const root = options.root === undefined ? document.getElementById("root") : options.root;
  if (!root) return null;
  const store = options.store ?? sharedStore;
  const controller = new IslandController({
    root,
    store,
    backend: Backend,
    clock: options.clock ?? pageClock,
    modules: options.modules,
    signal: options.signal,
  });
  const drops = controller.dropHooks;
  void onFileDrag((event) => drops.onDragDrop(event));
  if (!inShell) controller.followPageCursor();

  const boot: BootInfo | null = await Backend.boot();
  if (boot?.settings) store.settings = { ...store.settings, ...boot.settings };
  controller.applySettings();
  store.loadIntegrationTasks();
  if (inShell && boot && boot.cursorPoll === false) controller.followPageCursor();

  await onEvent<Point>("cursor", (p) => controller.onCursor(Number(p?.x), Number(p?.y)));
  await onEvent<unknown>("tray", (id) => controller.onTray(id));
  await onEvent<unknown>("screen-changed", () => void Backend.reposition());
  await onEvent<unknown>("outside-click", () => controller.foldAway());
  if (inShell) {
    await onWindowFocus((focused) => {
      if (!focused) controller.lostFocus();
    });
  }
  await onEvent<unknown>("settings-changed", (settings) => controller.onSettingsChanged(settings));

  const integrations = controller.integrationHooks;
  if (integrations) {
    void onEvent<unknown>("integration", (payload) => integrations.applyIntegrationEvent(payload));
    void integrations.refreshKeyPresence();
  }

  controller.launch();
  return controller;
}
