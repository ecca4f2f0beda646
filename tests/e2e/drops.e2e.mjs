// Files dropped on the island in the running program: a real drag from
// another program through the X server (a helper window that starts a file
// drag when pressed, moved onto the island with the button held).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;

// The island window's top-left corner on the 1920 x 1080 screen.
const ORIGIN = { x: 600, y: 0 };
// Where the helper window sits: well away from the island.
const SOURCE = { x: 100, y: 600, width: 300, height: 200 };

before(async () => {
  session = await startSession();
  app = await session.launch();
  island = await app.page("/index.html");
  await island.evaluate(recordEvents(["file-drag"]));
});

after(async () => {
  await session?.close();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const fileDrags = () => island.evaluate(`window.__events["file-drag"].map((p) => JSON.parse(p))`);

/** Starts the helper window that drags `files` when pressed; resolves once it shows. */
async function dragSource(files) {
  const program = process.env.ORVANE_DRAG_SOURCE;
  assert.ok(program, "ORVANE_DRAG_SOURCE names the drag helper");
  const source = session.start(program, ...[SOURCE.x, SOURCE.y, SOURCE.width, SOURCE.height].map(String), ...files);
  await waitFor(() => source.output().includes("ready"), { what: "the drag helper window" });
  await waitFor(async () => (await session.x("xdotool", "search", "--onlyvisible", "--name", "^drag-source$")).trim(), {
    what: "the drag helper mapped",
  });
  return source;
}

/** Presses on the helper window and moves, button held, through the points (screen coordinates). */
async function pressAndMove(points) {
  await session.x("xdotool", "mousemove", String(SOURCE.x + 100), String(SOURCE.y + 100));
  await session.x("xdotool", "mousedown", "1");
  // Steps of a hand, not one jump: the drag follows motion events.
  for (const [x, y] of points) {
    await session.x("xdotool", "mousemove", String(x), String(y));
    await pause(60);
  }
}

/**
 * Releases the button once the helper has heard the island take the files: a
 * release before the target's answer reaches the source cancels the drag, and
 * on a slow machine that answer can trail the page's "enter" by a while.
 * Resolves once the helper has sent the drop.
 */
async function release(source) {
  await waitFor(() => source.output().includes("accepted"), { timeout: 30000, what: "the island's answer to the drag" });
  await session.x("xdotool", "mouseup", "1");
  await waitFor(() => source.output().includes("dropped"), { timeout: 30000, what: "the drop taken by the island" });
}

test("a real drag from another program reaches the island as one enter and one drop", async () => {
  const file = join(session.root, "report.pdf");
  writeFileSync(file, "%PDF-1.4 a small report");
  const source = await dragSource([file]);
  const seen = (await fileDrags()).length;

  await pressAndMove([
    [SOURCE.x + 110, SOURCE.y + 90],
    [400, 400],
    [700, 150],
    [ORIGIN.x + 340, 40],
    [ORIGIN.x + 360, 20],
    [ORIGIN.x + 362, 22],
  ]);
  await waitFor(async () => (await fileDrags()).length > seen, { timeout: 30000, what: '"file-drag" enter' });
  await release(source);
  // The helper reports the drop as soon as it is sent; the island handles it
  // and tells its page after that.
  await waitFor(async () => (await fileDrags()).length > seen + 1, { timeout: 30000, what: '"file-drag" drop' });

  assert.deepEqual((await fileDrags()).slice(seen), [
    { type: "enter", paths: [file] },
    { type: "drop", paths: [file] },
  ]);
});
