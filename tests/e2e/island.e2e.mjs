// The island window and its watcher in the running program: placement on a
// 1920 x 1080 screen, the pointer reports, outside clicks and the clicks that
// pass through the window to what lies below it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { bridgeCall, recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;
let islandId;

// The island window's top-left corner on the screen; the page's logical
// coordinates are relative to it (scale 1 under Xvfb).
const ORIGIN = { x: 600, y: 0 };
// The drawn island as the page reports it, in window coordinates.
const RECT = { x: 260, y: 0, width: 200, height: 60 };

before(async () => {
  session = await startSession();
  app = await session.launch();
  island = await app.page("/index.html");
  await island.evaluate(recordEvents(["cursor", "outside-click"]));
});

after(async () => {
  await session?.close();
});

const events = (name) => island.evaluate(`window.__events[${JSON.stringify(name)}].map((p) => JSON.parse(p))`);

// Moves the pointer to a screen point and waits until the page hears of it.
async function pointTo(screenX, screenY) {
  const seen = (await events("cursor")).length;
  await session.x("xdotool", "mousemove", String(screenX), String(screenY));
  const expected = { x: screenX - ORIGIN.x, y: screenY - ORIGIN.y };
  await waitFor(
    async () => (await events("cursor")).slice(seen).some((c) => c.x === expected.x && c.y === expected.y),
    { what: `"cursor" at ${JSON.stringify(expected)}` },
  );
  return expected;
}

async function reportRect() {
  const reply = await island.evaluate(
    bridgeCall("call", "set_island_rect", JSON.stringify(RECT)),
  );
  assert.deepEqual(reply, { ok: true, text: "null" });
}

test("the island window: 720 x 320 at the top centre of the screen", async () => {
  islandId = await waitFor(async () => {
    const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Orvane$")).split("\n");
    for (const id of ids.filter(Boolean)) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", id))) return id;
    }
    return null;
  }, { what: "the island window at 720 x 320" });
  const info = await session.x("xwininfo", "-id", islandId);
  assert.match(info, /Absolute upper-left X:\s+600\n/);
  assert.match(info, /Absolute upper-left Y:\s+0\n/);
});

test('"cursor" follows the pointer in logical coordinates of the window, outside it too', async () => {
  for (const [x, y] of [[700, 150], [1319, 319], [100, 500]]) {
    const cursor = await pointTo(x, y);
    const last = (await events("cursor")).at(-1);
    assert.deepEqual(Object.keys(last), ["x", "y"]);
    assert.deepEqual(last, cursor);
  }
  assert.deepEqual((await events("cursor")).at(-1), { x: -500, y: 500 });
});

test('a press outside the reported island gives one "outside-click", a press inside gives none', async () => {
  await reportRect();
  const before = (await events("outside-click")).length;

  // Inside, near the rectangle's right edge. A small move while the button is
  // held proves that a watcher tick saw the press; events arrive in order, so
  // an "outside-click" of that press would already be here.
  await pointTo(ORIGIN.x + RECT.x + RECT.width - 2, 30);
  await session.x("xdotool", "mousedown", "1");
  try {
    await pointTo(ORIGIN.x + RECT.x + RECT.width, 31);
  } finally {
    await session.x("xdotool", "mouseup", "1");
  }
  assert.equal((await events("outside-click")).length, before, "a press inside the rectangle");

  // Outside: one event at the press, none while the button stays down.
  await pointTo(300, 600);
  await session.x("xdotool", "mousedown", "1");
  try {
    await waitFor(async () => (await events("outside-click")).length === before + 1, { what: '"outside-click"' });
    await pointTo(320, 620);
  } finally {
    await session.x("xdotool", "mouseup", "1");
  }
  assert.deepEqual((await events("outside-click")).slice(before), [null]);
});

test("clicks away from the island reach the window below; within 14 px of it they do not", async () => {
  assert.ok(islandId, "the island window was found");
  await reportRect();
  // A plain X window under the whole island, which prints the presses it gets.
  const below = session.start("stdbuf", "-oL", "xev", "-name", "below-island", "-geometry", "720x400+600+0",
    "-event", "button");
  const belowId = await waitFor(async () => {
    const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^below-island$")).trim();
    return ids.split("\n")[0] || null;
  }, { what: "the window below the island" });
  // No window manager here: put the island back on top by hand.
  await session.x("xdotool", "windowraise", islandId);
  await waitFor(async () => {
    const tree = await session.x("xwininfo", "-root", "-children");
    const order = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => Number(m[1]));
    return order.indexOf(Number(islandId)) >= 0 && order.indexOf(Number(islandId)) < order.indexOf(Number(belowId));
  }, { what: "the island stacked above the window below it" });

  const left = ORIGIN.x + RECT.x;
  const cases = [
    { at: [left - 14, 30], passes: false, why: "14 px left of the island" },
    { at: [left - 15, 30], passes: true, why: "15 px left of the island" },
    { at: [left + 100, 30], passes: false, why: "on the island" },
    { at: [left + 100, RECT.height + 14], passes: false, why: "14 px below the island" },
    { at: [700, 250], passes: true, why: "far from the island" },
  ];
  for (const { at } of cases) {
    await pointTo(...at);
    await session.x("xdotool", "click", "1");
  }
  const passed = cases.filter((c) => c.passes).map((c) => c.at.join(","));
  await waitFor(() => below.output().includes(`root:(${passed.at(-1)})`), { what: "the last click below the island" });
  const received = [...below.output().matchAll(/ButtonPress event[\s\S]*?root:\((\d+),(\d+)\)/g)].map(
    (m) => `${m[1]},${m[2]}`,
  );
  assert.deepEqual(received, passed, cases.map((c) => `${c.why}: ${c.passes ? "passes" : "caught"}`).join("; "));
});
