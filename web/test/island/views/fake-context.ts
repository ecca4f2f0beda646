import { vi } from "vitest";
import { Backend, setShellPort } from "../../../src/bridge/page-bridge";
import { IslandStore } from "../../../src/island/island-state";
import type { ContentView, ViewContext } from "../../../src/island/view-context";
import { FakeShell } from "../../fake-shell";

/** A view context over a fresh store and the real bridge on a fake shell, with a settable clock. */
export function fakeContext(connections: Record<string, string> = {}) {
  const shell = new FakeShell();
  setShellPort(shell);
  const store = new IslandStore();
  store.settings.connections = connections;
  store.loadIntegrationTasks();
  const clock = { now: 10_000 };
  const context = {
    store,
    backend: Backend,
    now: () => clock.now,
    setView: vi.fn((view: ContentView) => {
      store.view = view;
    }),
    expand: vi.fn(),
    setFocus: vi.fn((id: string) => store.setFocus(id)),
    openTarget: vi.fn(),
    setAutoClose: vi.fn(),
    openSettingsWindow: vi.fn(),
    pickFile: vi.fn(),
    holdingForDrop: () => false,
  } satisfies ViewContext;
  return { shell, store, clock, context };
}

/** The commands the page sent, by name. */
export const sent = (shell: FakeShell, cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

/** Lets pending promise callbacks run. */
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
