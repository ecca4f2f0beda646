// The island in the running program on a 1920 x 1080 screen: the window and
// its placement, the greeting and the pill, the pointer reports, the clicks
// that pass through the window, the panel that a press opens and that folds
// back, and the pause that folds the window to its strip until the pointer
// touches it. Real pointer moves and clicks (xdotool) throughout.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { recordCommands, recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;
let islandId;
let problems;

// The island window's top-left corner on the screen; the page's logical
// coordinates are relative to it (scale 1 under Xvfb).
const ORIGIN = { x: 600, y: 0 };
// The pill, centred in the 720 px window.
const PILL = { x: 216, y: 0, width: 288, height: 32 };
const AUTO_CLOSE = 4;

before(async () => {
  session = await startSession();
  // A set-up user with a short auto-close time, so that only the island shows.
  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, "settings.json"),
    JSON.stringify({
      soundEnabled: true,
      soundVolume: 0.12,
      autoCloseInterval: AUTO_CLOSE,
      absenceInterval: 180,
      activeIntegrations: [],
      screen: "primary",
      autostart: false,
      setupDone: true,
    }),
  );
  app = await session.launch();
  island = await app.page("/index.html");
  problems = await island.watchProblems();
});

after(async () => {
  await session?.close();
});

const events = (name) => island.evaluate(`window.__events[${JSON.stringify(name)}].map((p) => JSON.parse(p))`);
const commands = (name) =>
  island.evaluate(`window.__commands.filter(([c]) => c === ${JSON.stringify(name)}).map(([, a]) => a)`);
// The drawn island's size as the page has it.
const shape = () =>
  island.evaluate(`(() => {
    const s = document.getElementById("island").style;
    return { width: parseFloat(s.width), height: parseFloat(s.height) };
  })()`);
const isPill = async () => {
  const { width, height } = await shape();
  return width === PILL.width && height === PILL.height;
};
const near = (a, b, tolerance = 0.5) => Math.abs(a - b) <= tolerance;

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

async function windowGeometry() {
  const info = await session.x("xwininfo", "-id", islandId);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: number("Absolute upper-left X"),
    y: number("Absolute upper-left Y"),
    width: number("Width"),
    height: number("Height"),
  };
}

test("the island window: 720 x 320 at the top centre of the screen", async () => {
  islandId = await waitFor(async () => {
    const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Orvane$")).split("\n");
    for (const id of ids.filter(Boolean)) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", id))) return id;
    }
    return null;
  }, { what: "the island window at 720 x 320" });
  assert.deepEqual(await windowGeometry(), { x: 600, y: 0, width: 720, height: 320 });
});

test("the island greets, then rests as a 288 x 32 pill at the top centre", async () => {
  // From the page's own start, whenever the connection came: reload it.
  await session.x("xdotool", "mousemove", "960", "700");
  await island.reload();
  const loadedAt = Date.now();
  await island.evaluate(recordEvents(["cursor", "outside-click"]));
  await island.evaluate(recordCommands(["set_island_rect", "set_collapsed", "focus_window"]));

  await waitFor(
    () => island.evaluate(`document.getElementById("greeting-canvas").classList.contains("on")`),
    { timeout: 8000, what: "the greeting" },
  );
  await waitFor(async () => (await shape()).width > 600, { timeout: 3000, what: "the greeting's width" });
  await island.screenshot("island-greeting");

  await waitFor(isPill, { timeout: 15000, what: "the pill" });
  const greeted = Date.now() - loadedAt;
  assert.ok(greeted >= 3500, `the greeting lasted ${greeted} ms`);
  await island.screenshot("island-pill");

  const rect = (await commands("set_island_rect")).at(-1);
  assert.ok(
    near(rect.x, PILL.x, 0.25) && rect.y === 0 && near(rect.width, PILL.width) && near(rect.height, PILL.height),
    `the last rectangle reported: ${JSON.stringify(rect)}`,
  );
  assert.deepEqual(await commands("set_collapsed"), []);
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

test("clicks away from the pill reach the window below; within 14 px of it they do not", async () => {
  assert.ok(islandId, "the island window was found");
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

  const left = ORIGIN.x + PILL.x;
  const cases = [
    { at: [left - 14, 20], passes: false, why: "14 px left of the pill" },
    { at: [left - 15, 20], passes: true, why: "15 px left of the pill" },
    { at: [left + PILL.width + 14, 20], passes: false, why: "14 px right of the pill" },
    { at: [left + 100, PILL.height + 14], passes: false, why: "14 px below the pill" },
    { at: [left + 100, PILL.height + 15], passes: true, why: "15 px below the pill" },
    { at: [700, 250], passes: true, why: "far from the pill" },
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
  assert.ok(await isPill(), "clicks near the pill do not open it");
});

async function openPanel() {
  await pointTo(ORIGIN.x + PILL.x + PILL.width / 2, 16);
  await session.x("xdotool", "click", "1");
  await waitFor(async () => {
    const rect = (await commands("set_island_rect")).at(-1);
    return near(rect.width, 640) && near(rect.x, 40, 0.25) && near(rect.height, 160);
  }, { what: "the panel's rectangle reported" });
  // The rectangle is reported within half a pixel; the spring lands a moment later.
  await waitFor(async () => (await shape()).width === 640, { timeout: 3000, what: "the panel's width settled" });
}

test("a press on the pill opens the panel; a press outside it folds it back", async () => {
  await openPanel();
  await island.screenshot("island-panel");
  // Events arrive in order: the pointer report above came after every earlier
  // press's "outside-click".
  const clicksBefore = (await events("outside-click")).length;

  // A press on the panel is no outside click and keeps it open. The watcher
  // polls the button, so each press is held until a tick has seen it: a move
  // while it is down proves that, and events arrive in order.
  // Below the cards, on nothing that acts on a press.
  await pointTo(ORIGIN.x + 360, 155);
  await session.x("xdotool", "mousedown", "1");
  try {
    await pointTo(ORIGIN.x + 361, 155);
  } finally {
    await session.x("xdotool", "mouseup", "1");
  }
  assert.equal((await events("outside-click")).length, clicksBefore);
  assert.ok(near((await shape()).width, 640), "the panel stays open");

  // A press outside the window folds the panel at once, well before the auto-close.
  await pointTo(300, 600);
  const pressedAt = Date.now();
  await session.x("xdotool", "mousedown", "1");
  try {
    await waitFor(async () => (await events("outside-click")).length === clicksBefore + 1, {
      what: '"outside-click"',
    });
  } finally {
    await session.x("xdotool", "mouseup", "1");
  }
  await waitFor(isPill, { what: "the pill again" });
  const folded = Date.now() - pressedAt;
  assert.ok(folded < (AUTO_CLOSE - 1) * 1000, `folded after ${folded} ms`);
});

/**
 * Records on the page's clock, in window[key]: when the "cursor" event tells
 * the page the pointer is at the given screen point (left), the first
 * "outside-click" after that (clicked) and the first drawing of the pill
 * after it (folded).
 */
async function timeFold(key, point) {
  const away = { x: point.x - ORIGIN.x, y: point.y - ORIGIN.y };
  await island.evaluate(`(async () => {
    const bridge = await window.orvaneShell;
    const times = (window.${key} = { left: null, clicked: null, folded: null });
    bridge.event.connect((name, payload) => {
      if (name === "outside-click" && times.left !== null && times.clicked === null) times.clicked = performance.now();
      if (name !== "cursor" || times.left !== null) return;
      const { x, y } = JSON.parse(payload);
      if (x === ${away.x} && y === ${away.y}) times.left = performance.now();
    });
    const drawn = document.getElementById("island");
    new MutationObserver(() => {
      const pill = parseFloat(drawn.style.width) === ${PILL.width} && parseFloat(drawn.style.height) === ${PILL.height};
      if (pill && times.left !== null && times.folded === null) times.folded = performance.now();
    }).observe(drawn, { attributes: true, attributeFilter: ["style"] });
  })()`);
}

test("a click of zero length outside the open panel folds it, well before the auto-close", async () => {
  await openPanel();
  await timeFold("__tap", { x: 300, y: 600 });
  await pointTo(300, 600);
  // Press and release in one go, shorter than the watcher's tick.
  await session.x("xdotool", "click", "1");
  await waitFor(isPill, { what: "the pill after the click" });
  await island.screenshot("island-tap-folded");
  const { left, clicked, folded } = await island.evaluate("window.__tap");
  assert.ok(clicked !== null, 'the click came as "outside-click"');
  assert.ok(folded - left < AUTO_CLOSE * 1000, `folded ${Math.round(folded - left)} ms after the pointer left`);
});

test("with the pointer away, the panel folds after the auto-close time, counting down", async () => {
  await openPanel();
  await timeFold("__away", { x: 100, y: 700 });
  await pointTo(100, 700);
  await waitFor(
    () => island.evaluate(`parseFloat(document.getElementById("countdown").style.width) > 0`),
    { what: "the countdown bar" },
  );
  await island.screenshot("island-countdown");
  await waitFor(isPill, { timeout: 20000, what: "the pill after the auto-close time" });
  const { left, folded } = await island.evaluate("window.__away");
  assert.ok(left !== null && folded !== null, "both times taken");
  const open = folded - left;
  assert.ok(open >= AUTO_CLOSE * 1000 - 100, `folded ${Math.round(open)} ms after the pointer left`);
});

test("the tray's pause folds the window to the 240 x 6 strip; touching the strip brings the pill back", async () => {
  const strip = { x: 840, y: 0, width: 240, height: 6 };
  const unfolded = { x: 600, y: 0, width: 720, height: 320 };
  // Rounds with the pointer still and with it moving while the window folds.
  for (const [round, moving] of [[1, false], [2, true], [3, false]]) {
    await pointTo(100 + round, 700);
    if (round > 1) {
      assert.deepEqual(await app.control("click pause"), { clicked: true }); // ends the pause
    }
    assert.deepEqual(await app.control("click pause"), { clicked: true });
    if (moving) {
      for (let i = 0; i < 10; i++) await session.x("xdotool", "mousemove", String(100 + 10 * i), "700");
    }
    await waitFor(async () => JSON.stringify(await windowGeometry()) === JSON.stringify(strip), {
      what: `round ${round}: the strip`,
    });
    if (round === 1) await island.screenshot("island-paused");

    // Into the strip, then along it: the page hears the pointer and wakes.
    await session.x("xdotool", "mousemove", "900", "3");
    await session.x("xdotool", "mousemove", "960", "3");
    await waitFor(async () => JSON.stringify(await windowGeometry()) === JSON.stringify(unfolded), {
      timeout: 5000,
      what: `round ${round}: the window unfolded by the pointer in the strip`,
    });
    await waitFor(isPill, { what: `round ${round}: the pill` });
  }
  await island.screenshot("island-woken");
  assert.deepEqual(
    (await commands("set_collapsed")).map((a) => a.collapsed),
    [true, false, true, false, true, false],
  );
});

test("the island page reported no problems", () => {
  assert.deepEqual(problems, []);
});
