// The island's views in the running program, driven with real pointer clicks
// and key presses: the greeting held by the pointer, the overview's card and
// pills, picking a partner, the chat view under that partner, the drop area's
// frame, and the quick settings saving the auto-close time.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;
let problems;

// The island window's top-left corner on the 1920 x 1080 screen.
const ORIGIN = { x: 600, y: 0 };
const settingsFile = () => join(session.folders.roaming, "Orvane", "settings.json");

before(async () => {
  session = await startSession();
  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  writeFileSync(settingsFile(), JSON.stringify({ autoCloseInterval: 15, activeIntegrations: [], setupDone: true }));
  app = await session.launch();
  island = await app.page("/index.html");
  problems = await island.watchProblems();
  await island.evaluate(recordEvents(["cursor"]));
});

after(async () => {
  await session?.close();
});

const page = (expression) => island.evaluate(expression);
const text = (selector) => page(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);
const isOn = (selector) => page(`!!document.querySelector(${JSON.stringify(selector)})?.classList.contains("on")`);

// Moves the pointer to a point of the page and waits until the page hears of it.
async function pointTo(x, y) {
  const seen = await page("window.__events.cursor.length");
  await session.x("xdotool", "mousemove", String(ORIGIN.x + x), String(ORIGIN.y + y));
  await waitFor(
    async () =>
      (await page(`window.__events.cursor.slice(${seen}).map((p) => JSON.parse(p))`)).some(
        (c) => c.x === x && c.y === y,
      ),
    { what: `the pointer at ${x}, ${y}` },
  );
}

// A real click in the middle of the element, once the page finds the element
// there and it has stopped moving (the panel's shape follows a spring).
async function clickOn(selector) {
  let last = null;
  const centre = await waitFor(
    async () => {
      const box = await page(`(() => {
        const el = document.querySelector(${JSON.stringify(selector)});
        const r = el?.getBoundingClientRect();
        if (!r || r.width === 0) return null;
        const x = Math.round(r.x + r.width / 2), y = Math.round(r.y + r.height / 2);
        return { x, y, hit: el.contains(document.elementFromPoint(x, y)) };
      })()`);
      const steady = box?.hit && last && last.x === box.x && last.y === box.y;
      last = box;
      return steady ? box : null;
    },
    { what: `${selector} in place`, interval: 150 },
  );
  await pointTo(centre.x, centre.y);
  await session.x("xdotool", "click", "1");
}

test("the greeting's card stays while the pointer holds the greeting, 6 s after it began", async () => {
  // A fresh greeting, with the pointer away until it shows: the hold begins
  // when the pointer comes onto the greeting, whenever the page's first
  // pointer report arrives on a loaded machine.
  await session.x("xdotool", "mousemove", String(ORIGIN.x + 360), String(ORIGIN.y + 300));
  await island.reload({ timeout: 30000 });
  await island.evaluate(recordEvents(["cursor"]));
  // The page's clock when the greeting shows: it began no later than that.
  const shownAt = await waitFor(
    () => page(`document.getElementById("greeting-canvas")?.classList.contains("on") && performance.now()`),
    { timeout: 30000, interval: 20, what: "the greeting" },
  );
  await pointTo(360, 20);
  // At 6 s of the page's clock: the card's colour inside the card, away from
  // the bot, on the greeting canvas that is still the one shown.
  const seen = await page(`new Promise((resolve) => setTimeout(() => {
    const canvas = document.getElementById("greeting-canvas");
    const scale = canvas.width / 640;
    const [r, g, b, a] = canvas.getContext("2d").getImageData(Math.round(60 * scale), Math.round(60 * scale), 1, 1).data;
    resolve({ elapsed: performance.now() - ${shownAt}, on: canvas.classList.contains("on"), rgba: [r, g, b, a] });
  }, Math.max(0, ${shownAt} + 6000 - performance.now())))`);
  await island.screenshot("views-greeting-held");
  assert.ok(seen.elapsed >= 6000, JSON.stringify(seen));
  assert.equal(seen.on, true, "the greeting is still shown");
  // The card: #141518 at full opacity.
  assert.deepEqual(seen.rgba, [0x14, 0x15, 0x18, 255], JSON.stringify(seen));
  // Leaving the greeting folds it to the pill for the tests that follow.
  await pointTo(360, 200);
});

test("a click opens the panel onto the overview: the partner's card, the other partners' pills", async () => {
  // The pill, after the greeting.
  await waitFor(() => page(`document.getElementById("island").style.width === "288px"`), {
    timeout: 30000,
    what: "the pill",
  });
  await pointTo(360, 16);
  await session.x("xdotool", "click", "1");
  await waitFor(() => isOn("#view-overview"), { what: "the overview" });
  await waitFor(() => page(`document.getElementById("island").style.height === "160px"`), {
    what: "the panel's full height",
  });

  assert.equal(await text("#view-overview .focus-card-name"), "Claude");
  assert.equal(await text("#overview-ask"), "Ask Claude");
  assert.deepEqual(await page(`[...document.querySelectorAll("#overview-pills .pill")].map((p) => p.textContent)`), [
    "ChatGPT",
    "Cursor",
    "검색",
    "Copilot",
  ]);
  assert.equal(await page(`document.getElementById("tab-overview").classList.contains("selected")`), true);
  await island.screenshot("views-overview");
});

test("a pill picks its partner, whose card opens the chat under that partner's name", async () => {
  await clickOn('#overview-pills .pill[data-task="chat_chatgpt"]');
  await waitFor(async () => (await text("#view-overview .focus-card-name")) === "ChatGPT", {
    what: "ChatGPT's card",
  });
  assert.deepEqual(await page(`[...document.querySelectorAll("#overview-pills .pill")].map((p) => p.textContent)`), [
    "Claude",
    "Cursor",
    "검색",
    "Copilot",
  ]);

  await clickOn("#overview-ask");
  await waitFor(() => isOn("#view-prompt"), { what: "the chat view" });
  assert.equal(await text("#chat-partner"), "ChatGPT");
  assert.equal(await page(`document.getElementById("chat-input").placeholder`), "Ask ChatGPT…");
  assert.equal(await page(`document.getElementById("tab-ask").classList.contains("selected")`), true);

  // The chat takes the keyboard: real key presses reach the input, and an
  // Escape typed there leaves the panel open.
  await waitFor(() => page(`document.activeElement?.id === "chat-input"`), { what: "the input's focus" });
  await session.x("xdotool", "type", "--delay", "30", "hello");
  await session.x("xdotool", "key", "Escape");
  await session.x("xdotool", "type", "--delay", "30", "!");
  await waitFor(async () => (await page(`document.getElementById("chat-input").value`)) === "hello!", {
    what: "the typed text",
  });
  assert.equal(await isOn("#view-prompt"), true);
  assert.equal(await page(`document.getElementById("island").style.width`), "640px");
  await island.screenshot("views-chat");
});

test("the drop tab shows the drop area inside its dashed rounded frame", async () => {
  await clickOn("#tab-drop");
  await waitFor(() => isOn(".view.upload"), { what: "the drop area" });
  const boxes = await page(`(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
    const rect = document.querySelector(".drop-frame rect");
    return { area: box(document.querySelector(".drop-area")), rect: box(rect), dashes: getComputedStyle(rect).strokeDasharray };
  })()`);
  // The rect's stroke (1.5 px, centred on its edge) lies just inside the area.
  const { area, rect } = boxes;
  assert.ok(area.height > 0, JSON.stringify(boxes));
  for (const [side, size] of [["width", "x"], ["height", "y"]]) {
    assert.ok(Math.abs(rect[side] - (area[side] - 1.5)) < 0.5, `the rect's ${side}: ${JSON.stringify(boxes)}`);
    assert.ok(Math.abs(rect[size] - (area[size] + 0.75)) < 0.5, `the rect's ${size}: ${JSON.stringify(boxes)}`);
  }
  assert.equal(boxes.dashes, "6px, 5px");
  await island.screenshot("views-drop-area");
});

test("the quick settings save the chosen auto-close time and open the settings window", async () => {
  await clickOn("#tab-settings");
  await waitFor(() => isOn("#view-settings"), { what: "the quick settings" });
  assert.equal(await text("#auto-close-label"), "Auto-close · 15s");

  await clickOn("#auto-close-30");
  await waitFor(() => JSON.parse(readFileSync(settingsFile(), "utf8")).autoCloseInterval === 30, {
    what: "settings.json with 30 s",
  });
  await waitFor(async () => (await text("#auto-close-label")) === "Auto-close · 30s", { what: "the label" });
  assert.deepEqual(await page(`[...document.querySelectorAll(".auto-close-choice.current")].map((b) => b.id)`), [
    "auto-close-30",
  ]);
  await island.screenshot("views-settings");

  const settingsShown = () =>
    session.x("xdotool", "search", "--onlyvisible", "--name", "^Settings").then(
      (out) => out.trim() !== "",
      () => false,
    );
  assert.equal(await settingsShown(), false);
  await clickOn("#open-settings");
  await waitFor(settingsShown, {
    what: "the settings window",
  });
  assert.deepEqual(problems, []);
});
