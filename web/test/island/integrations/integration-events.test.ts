import { afterEach, describe, expect, it, vi } from "vitest";
import { Backend, fallbackSettings, setShellPort } from "../../../src/bridge/page-bridge";
import { IslandStore } from "../../../src/island/island-state";
import { OUTCOME_MS, createIntegrations } from "../../../src/island/integrations/integration-events";
import { secretKeyNames } from "../../../src/island/integrations/service-links";
import { startIsland } from "../../../src/island/start-island";
import { FakeShell } from "../../fake-shell";
import { stubCanvas } from "../fake-canvas";
import { FakeClock } from "../fake-clock";

function setup() {
  const shell = new FakeShell();
  setShellPort(shell);
  const store = new IslandStore();
  const reveal = vi.fn();
  const notified = vi.fn();
  store.subscribe(notified);
  const flow = createIntegrations({ store, backend: Backend, reveal });
  return { shell, store, reveal, notified, flow };
}

const n8nSuccess = {
  id: "integration_n8n",
  data: {},
  error: null,
  event: { success: true, label: "Sync", detail: null },
};

const vercel = (data: object, error: string | null = null, event: object | null = null) => ({
  id: "integration_vercel",
  data,
  error,
  event,
});

afterEach(() => {
  vi.useRealTimers();
});

describe("integration events", () => {
  it("store the data, and an error keeps the data and loaded flag of the last good event", () => {
    const { store, flow, notified } = setup();
    flow.applyIntegrationEvent(vercel({ deployments: [{ id: "A" }] }));
    expect(store.integrations.get("integration_vercel")).toEqual({
      data: { deployments: [{ id: "A" }] },
      error: null,
      loaded: true,
      configured: true,
    });
    flow.applyIntegrationEvent(vercel({}, "Invalid API key (401)"));
    expect(store.integrations.get("integration_vercel")).toEqual({
      data: { deployments: [{ id: "A" }] },
      error: "Invalid API key (401)",
      loaded: true,
      configured: true,
    });
    expect(notified).toHaveBeenCalledTimes(2);
  });

  it("a first event with an error has empty data, not loaded, configured", () => {
    const { store, flow } = setup();
    flow.applyIntegrationEvent({ id: "integration_github", data: {}, error: "API error 500", event: null });
    expect(store.integrations.get("integration_github")).toEqual({
      data: {},
      error: "API error 500",
      loaded: false,
      configured: true,
    });
  });

  it("keep what the key check found", () => {
    const { store, flow } = setup();
    store.integrations.set("integration_vercel", { data: {}, error: null, loaded: false, configured: false });
    flow.applyIntegrationEvent(vercel({ deployments: [] }));
    expect(store.integrations.get("integration_vercel")?.configured).toBe(false);
  });

  it("change nothing while paused, and ignore what is no payload", () => {
    const { store, flow, notified } = setup();
    store.paused = true;
    flow.applyIntegrationEvent(vercel({ deployments: [{ id: "A" }] }));
    store.paused = false;
    for (const junk of [null, "x", 5, [], { data: {} }, { id: 7 }]) flow.applyIntegrationEvent(junk);
    expect(store.integrations.size).toBe(0);
    expect(notified).not.toHaveBeenCalled();
  });

  it("an outcome marks the service's task for a minute, when the task is in the list", () => {
    vi.useFakeTimers();
    const { store, flow, reveal } = setup();
    // No service task is in the list in this build: nothing to mark.
    flow.applyIntegrationEvent(n8nSuccess);
    expect(reveal).not.toHaveBeenCalled();

    store.tasks = [
      { id: "integration_claude", name: "Claude", color: "#D97757", state: "idle", steps: [] },
      { id: "integration_n8n", name: "n8n", color: "#F29B38", state: "idle", steps: [] },
    ];
    store.focusId = "integration_claude";
    const n8n = store.tasks[1];
    flow.applyIntegrationEvent({
      id: "integration_n8n",
      data: { workflow: "Sync", status: "error" },
      error: null,
      event: { success: false, label: "Sync", detail: "Fetch\nTimeout" },
    });
    expect(n8n).toMatchObject({ state: "error", steps: ["Sync", "Fetch\nTimeout"], pillBadge: "error" });
    expect(reveal).toHaveBeenCalledTimes(1);

    // A second outcome restarts the minute.
    vi.advanceTimersByTime(OUTCOME_MS - 1000);
    store.focusId = "integration_n8n";
    delete n8n.pillBadge;
    flow.applyIntegrationEvent(n8nSuccess);
    expect(n8n).toMatchObject({ state: "finished", steps: ["Sync"] });
    expect(n8n.pillBadge).toBeUndefined(); // the focused task gets no badge
    vi.advanceTimersByTime(OUTCOME_MS - 1);
    expect(n8n.state).toBe("finished");
    vi.advanceTimersByTime(1);
    expect(n8n).toMatchObject({ state: "idle", steps: [] });
  });

  it("the minute leaves a task alone that has moved on", () => {
    vi.useFakeTimers();
    const { store, flow } = setup();
    store.tasks = [{ id: "integration_vercel", name: "Vercel", color: "#7C5CFF", state: "idle", steps: [] }];
    flow.applyIntegrationEvent(vercel({}, null, { success: true, label: "web", detail: null }));
    store.tasks[0].state = "working";
    store.tasks[0].steps = ["build"];
    vi.advanceTimersByTime(OUTCOME_MS);
    expect(store.tasks[0]).toMatchObject({ state: "working", steps: ["build"] });
  });
});

describe("key presence", () => {
  it("asks the seven keys one after another in order and records the answers", async () => {
    const { shell, store, flow, notified } = setup();
    const pending: ((value: unknown) => void)[] = [];
    shell.answer("secret_present", () => new Promise((resolve) => pending.push(resolve)));
    const done = flow.refreshKeyPresence();
    const asked = () =>
      shell.calls.filter((c) => c.cmd === "secret_present").map((c) => (c.args as { key: string }).key);
    for (let i = 0; i < secretKeyNames.length; i++) {
      await vi.waitFor(() => expect(asked()).toHaveLength(i + 1));
      // The next question waits for this answer.
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(asked()).toHaveLength(i + 1);
      pending[i](secretKeyNames[i][1] === "github-token");
    }
    await done;
    expect(asked()).toEqual([
      "stripe-api-key",
      "github-token",
      "vercel-token",
      "n8n-api-key",
      "resend-api-key",
      "notion-api-key",
      "calcom-api-key",
    ]);
    expect(store.integrations.get("integration_github")).toEqual({
      data: {},
      error: null,
      loaded: false,
      configured: true,
    });
    expect(store.integrations.get("integration_stripe")?.configured).toBe(false);
    expect(notified).toHaveBeenCalledTimes(1);
  });

  it("a failed question counts as no key and keeps the data", async () => {
    const { shell, store, flow } = setup();
    const good = { data: { deployments: [1] }, error: null, loaded: true, configured: true };
    store.integrations.set("integration_vercel", good);
    shell.answer("secret_present", () => {
      throw new Error("store offline");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await flow.refreshKeyPresence();
    expect(store.integrations.get("integration_vercel")).toEqual({
      data: { deployments: [1] },
      error: null,
      loaded: true,
      configured: false,
    });
  });

  it("opens a service's page, or the n8n instance", () => {
    const { shell, flow } = setup();
    flow.openServiceTarget("integration_stripe");
    flow.openServiceTarget("integration_n8n");
    flow.openServiceTarget("integration_claude");
    expect(shell.calls).toEqual([
      { cmd: "open_url", args: { url: "https://dashboard.stripe.com/payments" } },
      { cmd: "open_n8n", args: {} },
    ]);
  });
});

describe("on the island page", () => {
  it("takes the events and asks for the keys at start-up and after every settings change", async () => {
    stubCanvas();
    const shell = new FakeShell();
    shell.answer("boot", () => ({ settings: fallbackSettings, version: "1.0.2", cursorPoll: true }));
    shell.answer("secret_present", (args) => (args as { key: string }).key === "vercel-token");
    setShellPort(shell);
    const store = new IslandStore();
    const signal = new AbortController();
    document.body.innerHTML = '<div id="root"></div>';
    const view = () => ({ element: document.createElement("div"), sync: () => {} });
    await startIsland({
      clock: new FakeClock(),
      store,
      root: document.getElementById("root"),
      signal: signal.signal,
      modules: { buildViews: () => ({ header: view(), views: { overview: view() } }), createIntegrations },
    });
    const asked = () => shell.calls.filter((c) => c.cmd === "secret_present").length;
    await vi.waitFor(() => expect(asked()).toBe(secretKeyNames.length));
    await vi.waitFor(() => expect(store.integrations.get("integration_vercel")?.configured).toBe(true));

    shell.emit("integration", vercel({ deployments: [{ uid: "d1" }] }));
    expect(store.integrations.get("integration_vercel")?.data).toEqual({ deployments: [{ uid: "d1" }] });

    shell.emit("settings-changed", fallbackSettings);
    await vi.waitFor(() => expect(asked()).toBe(2 * secretKeyNames.length));
    signal.abort();
  });
});
