// The drop flow inside the real island controller and views, with a fake
// shell and a fake clock: what holds the island open, and what a question
// sent while a copy is out carries.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { IslandController } from "../../../src/island/controller";
import { createDropFlow } from "../../../src/island/drops";
import { integrationCard } from "../../../src/island/integrations/integration-cards";
import type { IslandStore } from "../../../src/island/island-state";
import { buildViews } from "../../../src/island/views";
import { FakeShell } from "../../fake-shell";
import { stubCanvas } from "../fake-canvas";
import type { FakeClock } from "../fake-clock";
import { startTestIsland } from "../start-test-island";

let shell: FakeShell;
let clock: FakeClock;
let store: IslandStore;
let island: IslandController;
let pageListeners: AbortController;
/** The "ingest_file" calls still out: their resolvers by source path. */
let copies: Map<string, (reply: unknown) => void>;

beforeEach(async () => {
  stubCanvas();
  vi.spyOn(console, "error").mockImplementation(() => {});
  shell = new FakeShell();
  copies = new Map();
  shell.answer("ingest_file", (args) => new Promise((resolve) => copies.set((args as { path: string }).path, resolve)));
  shell.answer("chat_send", () => ({ text: "read it" }));
  ({
    clock,
    store,
    island,
    listeners: pageListeners,
  } = await startTestIsland(
    shell,
    { autoCloseInterval: 10 },
    { buildViews: (context, onChatResize) => buildViews(context, onChatResize, integrationCard), createDropFlow },
  ));
  // The greeting ends with the pointer far away: the pill.
  shell.emit("cursor", { x: 100, y: 300 });
  clock.advance(5000);
  expect(store.mode).toBe("compact");
  // The first start loads every module of the island: slow on a loaded machine.
}, 30_000);

afterEach(() => {
  pageListeners.abort();
  vi.restoreAllMocks();
});

const drag = (type: string, paths?: string[]) => shell.emit("file-drag", { type, paths: paths ?? [] });
const sent = (cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe("the drop area holds the island open", () => {
  const opened: [string, () => void][] = [
    [
      "by a drag that entered and left",
      () => {
        shell.emit("cursor", { x: 360, y: 40 });
        drag("enter", ["/x/a.txt"]);
        drag("leave");
      },
    ],
    ["by the Drop tab", () => island.setView("upload")],
  ];
  it.each(opened)("opened %s: against the auto-close timer, outside clicks and blurs", (_how, open) => {
    open();
    expect([store.mode, store.view]).toEqual(["expanded", "upload"]);
    shell.emit("cursor", { x: 100, y: 300 });

    clock.advance(30_000);
    shell.emit("outside-click", null);
    shell.focus(false);
    clock.advance(1000);
    expect([store.mode, store.view]).toEqual(["expanded", "upload"]);

    // Another view lets it fold again.
    island.setView("overview");
    shell.emit("outside-click", null);
    expect(store.mode).toBe("compact");
  });
});

describe("a question sent while a copy is out", () => {
  it("carries the path as dropped; a later answer changes nothing sent", async () => {
    drag("enter", ["/home/u/report.pdf"]);
    drag("drop", ["/home/u/report.pdf"]);
    expect(store.view).toBe("uploading");
    clock.advance(4200);
    expect(store.view).toBe("prompt");
    expect(document.querySelectorAll(".chat-chips .chip")).toHaveLength(1);

    const input = document.querySelector<HTMLInputElement>("#view-prompt input")!;
    input.value = "what is in it?";
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    await Promise.resolve();
    expect(sent("chat_send")).toHaveLength(1);
    expect((sent("chat_send")[0] as { files: unknown }).files).toEqual([
      { name: "report.pdf", path: "/home/u/report.pdf" },
    ]);

    copies.get("/home/u/report.pdf")!({ name: "report.pdf", path: "/inbox/report.pdf", size: 9 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.attachments).toEqual([]);
  });

  it("after the copy answered, carries the inbox copy", async () => {
    island.setView("prompt");
    drag("enter", ["/home/u/report.pdf"]);
    drag("drop", ["/home/u/report.pdf"]);
    copies.get("/home/u/report.pdf")!({ name: "report.pdf", path: "/inbox/report (2).pdf", size: 9 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    const input = document.querySelector<HTMLInputElement>("#view-prompt input")!;
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    await Promise.resolve();
    expect((sent("chat_send")[0] as { query: string; files: unknown }).files).toEqual([
      { name: "report.pdf", path: "/inbox/report (2).pdf" },
    ]);
  });
});
