// The pages in the running program: each loads its modules without a console
// error or an uncaught exception, the settings window's scroll bar is the
// page's, and the bot module draws its five balls where their layout puts
// them, in the colours of the partners they stand for.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { bridgeCall, startSession } from "./harness.mjs";

let session;
let app;

before(async () => {
  session = await startSession();
  app = await session.launch();
  // The settings page loads when its window is first shown.
  await app.control("show settings");
});

after(async () => {
  await session?.close();
});

const PAGES = [
  { path: "/index.html", entry: "island", shows: "document.querySelector('#root > #island #bot-canvas') !== null" },
  {
    path: "/settings.html",
    entry: "settings",
    // Drawn once "boot" has answered.
    shows: `new Promise((resolve) => {
      const drawn = () => document.querySelector('#settings-root > h1')?.textContent === 'Orvane1.0.2';
      const timer = setInterval(() => drawn() && (clearInterval(timer), resolve(true)), 20);
      setTimeout(() => (clearInterval(timer), resolve(drawn())), 60000);
    })`,
  },
  {
    path: "/setup.html",
    entry: "setup",
    // Drawn once "boot" has answered.
    shows: `new Promise((resolve) => {
      const drawn = () => document.querySelector('#setup-root h1')?.textContent === 'Orvane 시작하기' &&
        !!document.querySelector('#setup-root canvas');
      const timer = setInterval(() => drawn() && (clearInterval(timer), resolve(true)), 20);
      setTimeout(() => (clearInterval(timer), resolve(drawn())), 60000);
    })`,
  },
];

test("every page loads all its modules with no console error and no uncaught exception", async () => {
  for (const { path, entry, shows } of PAGES) {
    const page = await app.page(path);
    const problems = await page.watchProblems();
    const parsed = [];
    page.on("Debugger.scriptParsed", ({ url }) => url && parsed.push(new URL(url).pathname));
    await page.send("Debugger.enable");
    await page.reload();
    await page.send("Debugger.disable");
    assert.equal(await page.evaluate(shows), true, `${path} ran its module`);
    // The page's own "boot" went out first; once this one is answered, its
    // reply has been handled too.
    assert.equal((await page.evaluate(bridgeCall("call", "boot", "{}"))).ok, true);
    // Every module the page names was parsed in the reloaded document.
    const wanted = await page.evaluate(`[...document.querySelectorAll('script[type=module][src], link[rel=modulepreload]')]
      .map((e) => new URL(e.src || e.href, location.href).pathname)`);
    assert.ok(wanted.some((p) => p.startsWith(`/assets/${entry}-`)), `${path}: ${wanted}`);
    assert.deepEqual(wanted.filter((p) => !parsed.includes(p)), [], `${path}: modules not run`);
    assert.deepEqual(problems, [], `${path}: problems while loading`);
  }
});

test("the settings window needs no scroll bar at its size, or draws its scroll bar in the page's colours", async () => {
  const page = await app.page("/settings.html");
  const size = await page.evaluate(`({
    content: document.documentElement.scrollHeight, height: innerHeight,
    width: innerWidth, inside: document.documentElement.clientWidth })`);
  const [window] = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Settings — Orvane$"))
    .split("\n")
    .filter(Boolean);
  assert.ok(window, "the settings window is shown");
  const shot = await session.grab("pages-settings-window", window);
  if (size.content <= size.height) return;
  // The strip right of the page's content is the scroll bar: dark as the
  // page (its background and a slightly lighter thumb), not a light grey.
  assert.ok(size.width - size.inside >= 6, `a scroll bar: ${JSON.stringify(size)}`);
  let lightest = 0;
  for (let x = size.inside; x < Math.min(size.width, shot.width); x += 1) {
    for (let y = Math.floor(shot.height / 3); y < shot.height; y += 4) lightest = Math.max(lightest, ...shot.at(x, y));
  }
  assert.ok(lightest < 90, `the scroll bar's lightest channel: ${lightest}`);
});

// The layout of the five balls in units of the bot's radius, y downwards,
// and the partner each ball stands for with that partner's colour.
const LAYOUT = [
  { x: -0.244, y: 0.415, radius: 0.341, partner: "search", colour: "#20B8CD" },
  { x: 0.268, y: 0.415, radius: 0.341, partner: "copilot", colour: "#8957E5" },
  { x: -0.512, y: 0.146, radius: 0.488, partner: "chatgpt", colour: "#10A37F" },
  { x: 0.537, y: 0.146, radius: 0.463, partner: "cursor", colour: "#4285F4" },
  { x: 0, y: -0.122, radius: 0.61, partner: "claude", colour: "#D97757" },
];
// The face, drawn over the balls: eyes, cheeks and the smile, as discs that
// cover them (bot radii).
const FACE = [
  { x: -0.2, y: 0.19, radius: 0.11 },
  { x: 0.2, y: 0.19, radius: 0.11 },
  { x: -0.36, y: 0.34, radius: 0.07 },
  { x: 0.36, y: 0.34, radius: 0.07 },
  { x: 0, y: 0.4, radius: 0.12 },
];

// For each ball, the point inside it farthest from the balls drawn after it
// and from the face: the colour there is the ball's own.
function samplePoints(r) {
  return LAYOUT.map((ball, i) => {
    const covers = [...LAYOUT.slice(i + 1), ...FACE];
    let best = null;
    for (let a = 0; a < 72; a += 1) {
      for (let d = 0; d <= 0.8; d += 0.05) {
        const x = ball.x + Math.cos((a * Math.PI) / 36) * d * ball.radius;
        const y = ball.y + Math.sin((a * Math.PI) / 36) * d * ball.radius;
        const edge = ball.radius - Math.hypot(x - ball.x, y - ball.y);
        const clear = Math.min(edge, ...covers.map((c) => Math.hypot(x - c.x, y - c.y) - c.radius));
        if (!best || clear > best.clear) best = { x, y, clear };
      }
    }
    assert.ok(best.clear * r > 4, `ball ${i} has a visible part`);
    return best;
  });
}

const rgbOf = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// A ball's colour at rest: the middle shade of its partner's colour, with the
// lightness raised by 16 into 62..76 % and the saturation held to 72 %.
function middleShade(hex) {
  const [r, g, b] = rgbOf(hex).map((c) => c / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  const s = d === 0 ? 0 : l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = d === 0 ? 0 : 60 * (max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4);
  const light = Math.min(76, Math.max(62, l * 100 + 16)) / 100;
  const sat = Math.min(s * 100, 72) / 100;
  const a = sat * Math.min(light, 1 - light);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return Math.round((light - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))) * 255);
  };
  return [f(0), f(8), f(4)];
}

test("the bot module draws the five balls where the layout puts them, in the partners' colours", async () => {
  const island = await app.page("/index.html");
  const size = 240;
  const diameter = 180;
  const r = diameter / 2;
  const points = samplePoints(r);
  const result = await island.evaluate(`(async () => {
    const url = [...document.querySelectorAll('link[rel=modulepreload]')].map((link) => link.href)
      .find((href) => /\\/assets\\/index-[^/]+\\.js$/.test(href));
    const bot = await import(url);
    const canvas = document.createElement('canvas');
    canvas.width = ${size};
    canvas.height = ${size};
    const context = canvas.getContext('2d');
    bot.drawBot(context, ${size / 2}, ${size / 2}, ${diameter}, bot.neutralPose());
    const pixel = (x, y) => [...context.getImageData(Math.round(x), Math.round(y), 1, 1).data];
    // The neutral pose sways the origin down by 0.035 sin(1.1) radii.
    const originY = ${size / 2} + 0.035 * Math.sin(1.1) * ${r};
    const points = ${JSON.stringify(points)};
    return {
      url,
      pixels: points.map((p) => pixel(${size / 2} + p.x * ${r}, originY + p.y * ${r})),
      corner: pixel(2, 2),
    };
  })()`);
  assert.match(result.url, /^orvane:\/\/app\/assets\/index-[\w-]+\.js$/);
  assert.deepEqual(result.corner, [0, 0, 0, 0], "nothing drawn outside the bot");
  result.pixels.forEach((pixel, i) => {
    const expected = middleShade(LAYOUT[i].colour);
    const where = `ball ${i} (${LAYOUT[i].partner}) at ${points[i].x.toFixed(2)}, ${points[i].y.toFixed(2)}`;
    assert.equal(pixel[3], 255, `${where}: opaque`);
    for (let c = 0; c < 3; c += 1) assert.ok(Math.abs(pixel[c] - expected[c]) <= 1, `${where}: ${pixel} vs ${expected}`);
  });
});
