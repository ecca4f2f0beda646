// The island in a Wayland session, on weston's XWayland (headless): its
// window manager places windows itself and keeps none above the others, so
// the island bypasses it; what weston shows is its own screenshot.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";

import { centreOf } from "./chat-session.mjs";
import { recordCommands, startSession, waitFor } from "./harness.mjs";

// The island window on the 1920 x 1080 output, and the pill inside it.
const ORIGIN = { x: 600, y: 0 };
const PILL = { x: 216, y: 0, width: 288, height: 32 };
// The colour of the normal window mapped over the island's place (its
// inside; weston draws its title bar along the top).
const NORMAL = [40, 90, 160];

const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 24);
const dark = (pixel) => pixel.every((v) => v <= 40);

let session;
after(async () => {
  await session?.close();
});

test("the island is at the top centre and above a normal window mapped after it", async () => {
  session = await startSession({ weston: true });
  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, "settings.json"),
    JSON.stringify({
      soundEnabled: false,
      soundVolume: 0.12,
      autoCloseInterval: 60,
      absenceInterval: 180,
      activeIntegrations: [],
      screen: "primary",
      autostart: false,
      setupDone: true,
    }),
  );
  const app = await session.launch();
  const island = await app.page("/index.html");
  await island.evaluate(recordCommands(["set_island_rect"]));
  assert.match(app.log(), /a Wayland session; the island runs on XWayland/);
  assert.match(app.log(), /the window manager keeps no window above others; the island window places itself/);

  const islandId = await waitFor(async () => {
    const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Orvane$")).split("\n");
    for (const id of ids.filter(Boolean)) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", id))) return id;
    }
    return null;
  }, { what: "the island window" });
  const info = await session.x("xwininfo", "-id", islandId);
  assert.match(info, /Absolute upper-left X:\s+600\n/);
  assert.match(info, /Absolute upper-left Y:\s+0\n/);
  assert.match(info, /Override Redirect State: yes/);
  assert.match(await session.x("xprop", "-id", islandId, "_COMPTON_SHADOW"), /= 0$/m);

  // Weston gives a newly mapped window the focus and puts it on top.
  const normal = session.start(process.env.ORVANE_DRAG_SOURCE, "500", "0", "920", "400", "/dev/null");
  await waitFor(() => normal.output().includes("ready"), { what: "the normal window" });
  await waitFor(async () => {
    const rect = (await island.evaluate(
      `window.__commands.filter(([c]) => c === "set_island_rect").map(([, a]) => a)`,
    )).at(-1);
    return rect && Math.abs(rect.width - PILL.width) <= 0.5 && Math.abs(rect.height - PILL.height) <= 0.5;
  }, { timeout: 30000, what: "the pill" });

  // Weston draws a new window a little later: the picture is taken again
  // until the normal window shows through the island's clear part.
  const left = ORIGIN.x + PILL.x;
  const shot = await waitFor(async () => {
    const pixel = await session.westonShot("wayland-weston-island-above");
    return close(pixel.at(ORIGIN.x + 20, 200), NORMAL) && close(pixel.at(960, 300), NORMAL) ? pixel : null;
  }, { timeout: 30000, interval: 500, what: "the normal window in weston's picture" });
  // The pill covers the top of the normal window (weston's title bar there).
  for (const [x, y] of [[left + 140, 2], [left + 100, 30], [left + 2, 2], [left + PILL.width - 3, 2]]) {
    assert.ok(dark(shot.at(x, y)), `(${x}, ${y}) shows ${shot.at(x, y)}, not the pill above the normal window`);
  }
  for (const [x, y] of [[left - 15, 16], [left + PILL.width + 15, 16]]) {
    assert.ok(!dark(shot.at(x, y)), `(${x}, ${y}) beside the pill shows ${shot.at(x, y)}`);
  }
});

// Weston hands the keyboard to no window that bypasses its manager: the
// island holds X's keyboard itself, which keys reach only while a window on
// XWayland has weston's focus (README); without weston's focus it must not
// fold as the focus it asked for is taken back.
test("the chat view asks for the keyboard and stays open", async () => {
  const island = await session.programs[0].page("/index.html");
  await island.evaluate(recordCommands(["set_collapsed", "focus_window"]));
  const viewOn = (name) => island.evaluate(`document.getElementById("view-${name}")?.classList.contains("on") === true`);
  // Weston's XWayland takes no made-up X input: the clicks go to the page.
  const click = async (id) => {
    const { x, y } = await centreOf(island, id);
    for (const type of ["mousePressed", "mouseReleased"]) {
      await island.send("Input.dispatchMouseEvent", { type, x: x - ORIGIN.x, y: y - ORIGIN.y, button: "left", clickCount: 1 });
    }
  };
  await click("island");
  await waitFor(async () => (await island.evaluate(
    `document.getElementById("island").getBoundingClientRect().height`)) > 100, { what: "the panel" });
  await click("tab-ask");
  await waitFor(() => viewOn("prompt"), { what: "the chat view" });
  await waitFor(async () => (await island.evaluate("window.__commands")).some(([c, a]) => c === "focus_window" && a.focused),
    { what: "the keyboard asked for" });
  await island.evaluate("new Promise((resolve) => setTimeout(resolve, 1000))");
  await session.westonShot("wayland-weston-chat");
  assert.ok(await viewOn("prompt"), "the chat view stays");
  const sent = await island.evaluate("window.__commands");
  assert.deepEqual(sent.filter(([c, a]) => c === "set_collapsed" || (c === "focus_window" && !a.focused)), []);
});
