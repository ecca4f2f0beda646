// Files dropped on the island in the running program: a real drag from
// another program through the X server (a helper window that starts a file
// drag when pressed, moved onto the island with the button held), the drop
// animation, the chip in the chat and the copy in the inbox.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;

// The island window's top-left corner on the 1920 x 1080 screen.
const ORIGIN = { x: 600, y: 0 };
// Where the helper window sits: well away from the island.
const SOURCE = { x: 100, y: 600, width: 300, height: 200 };

// A stand-in for Claude Code on PATH that records its runs (tests/fixtures/fake_agent.sh).
const FAKE_AGENT = fileURLToPath(new URL("../fixtures/fake_agent.sh", import.meta.url));
let agentDir;

before(async () => {
  session = await startSession();
  const bin = join(session.root, "bin");
  agentDir = join(session.root, "agent");
  mkdirSync(bin);
  mkdirSync(agentDir);
  symlinkSync(FAKE_AGENT, join(bin, "claude"));
  writeFileSync(
    join(agentDir, "stdout"),
    `${JSON.stringify({ type: "result", is_error: false, result: "It says to bring the numbers.", session_id: "s-1" })}\n`,
  );
  app = await session.launch({ env: { PATH: `${bin}:${process.env.PATH}`, FAKE_AGENT_DIR: agentDir } });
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

/** True once the page's element matching the selector exists (and matches). */
const shows = (selector) => island.evaluate(`!!document.querySelector(${JSON.stringify(selector)})`);

test("a drop onto the pill: the bot swallows the file, the chat shows its chip, the inbox holds its copy and the next question names it", async () => {
  const file = join(session.root, "notes for the meeting.txt");
  writeFileSync(file, "bring the numbers\n");
  // A fresh page, with the pointer away so the greeting ends by itself; the
  // island then rests as a pill.
  await session.x("xdotool", "mousemove", "100", "1000");
  await island.reload();
  await waitFor(() => island.evaluate(`document.getElementById("island")?.style.width === "288px"`), {
    timeout: 30000,
    what: "the pill",
  });
  const source = await dragSource([file]);

  await pressAndMove([
    [SOURCE.x + 110, SOURCE.y + 90],
    [500, 300],
    [ORIGIN.x + 330, 60],
    [ORIGIN.x + 360, 20],
  ]);
  await waitFor(() => shows("#upload-layer.on"), { timeout: 30000, what: "the drop animation over the drop area" });
  // Slowly down onto the bot's resting place, where it catches the file.
  for (const x of [330, 300, 260, 220, 180, 160, 150, 145, 142, 141]) {
    await session.x("xdotool", "mousemove", String(ORIGIN.x + 40 + x), "90");
    await pause(50);
  }
  await island.screenshot("drops-following");
  await release(source);
  await waitFor(() => shows("#upload-layer.on") && shows(".view.uploading.on"), {
    timeout: 30000,
    what: "the upload animation",
  });
  await island.screenshot("drops-swallowing");

  await waitFor(() => shows("#view-prompt.on"), { timeout: 30000, what: "the chat view after the animation" });
  assert.equal(await shows("#upload-layer.on"), false, "the animation has ended");
  const chips = await island.evaluate(`[...document.querySelectorAll(".chat-chips .chip")].map((c) => c.textContent)`);
  assert.deepEqual(chips, ["notes for the meeting.txt"]);
  await island.screenshot("drops-chip");

  const inbox = join(session.folders.local, "Orvane", "inbox");
  await waitFor(() => readdirSync(inbox).includes("notes for the meeting.txt"), { what: "the copy in the inbox" });
  assert.equal(readFileSync(join(inbox, "notes for the meeting.txt"), "utf8"), "bring the numbers\n");
  assert.match(app.log(), /ui {2}drag enter 1 file\(s\)\n.*ui {2}drag drop 1 file\(s\)\n/s);

  // A question about it: typed into the chat and sent with Enter.
  await island.evaluate(`document.querySelector("#view-prompt input").focus()`);
  await island.send("Input.insertText", { text: "What does it say?" });
  for (const type of ["keyDown", "keyUp"]) {
    await island.send("Input.dispatchKeyEvent", { type, key: "Enter", code: "Enter", windowsVirtualKeyCode: 13 });
  }
  await waitFor(() => island.evaluate(`document.querySelector("#view-prompt")?.textContent.includes("bring the numbers")`), {
    timeout: 30000,
    what: "the answer in the chat",
  });
  const prompt = readFileSync(join(agentDir, "stdin"), "utf8");
  assert.ok(prompt.includes("What does it say?"), prompt);
  assert.ok(prompt.includes(join(inbox, "notes for the meeting.txt")), prompt);
  assert.ok(!prompt.includes(file), "the prompt names the copy, not the dropped file");
  await island.screenshot("drops-answered");
});
