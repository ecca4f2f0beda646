// The island on a plain X desktop as the X server shows it: a coloured window
// below the island shows around the pill with and without a compositing
// manager; clicks reach the right window at once after the pointer arrives or
// leaves; and the menu entry's tray items (`orvane --tray <id>`) reach the
// running program.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, describe, test } from "node:test";

import { recordCommands, recordEvents, startSession, waitFor } from "./harness.mjs";

const run = promisify(execFile);
const SHOTS = fileURLToPath(new URL("../../build/e2e-shots/", import.meta.url));

// The island window's top-left corner on the 1920 x 1080 screen, and the pill
// in window coordinates.
const ORIGIN = { x: 600, y: 0 };
const PILL = { x: 216, y: 0, width: 288, height: 32 };
// The colour of the window below the island (the drag helper's).
const BELOW = [40, 90, 160];

const sessions = [];
after(async () => {
  for (const session of sessions) await session.close();
});

async function startIsland({ compositor, shadow = false, windowManager = null }) {
  const session = await startSession();
  sessions.push(session);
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
  if (windowManager) {
    session.start(...windowManager);
    await waitFor(async () => /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(await session.x("xprop", "-root")), {
      what: "the window manager running",
    });
  }
  let picom = null;
  if (compositor) {
    picom = session.start("picom", "--backend", "xrender", "--config", "/dev/null", ...(shadow ? ["--shadow"] : []));
    // Its selection window appears once it owns the compositing selection.
    await waitFor(async () => /"picom"|"xcompmgr"/i.test(await session.x("xwininfo", "-root", "-tree")), {
      what: "picom running",
    });
  }
  // A coloured window under the whole island, mapped before it.
  const below = session.start(process.env.ORVANE_DRAG_SOURCE, "500", "0", "920", "400", "/dev/null");
  await waitFor(() => below.output().includes("ready"), { what: "the window below" });
  const app = await session.launch();
  const island = await app.page("/index.html");
  await island.evaluate(recordCommands(["set_island_rect", "set_collapsed"]));
  const islandId = await waitFor(async () => {
    const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Orvane$")).split("\n");
    for (const id of ids.filter(Boolean)) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", id))) return id;
    }
    return null;
  }, { what: "the island window" });
  return { session, app, island, islandId, picom };
}

const islandShape = (island) =>
  island.evaluate(`(() => {
    const s = document.getElementById("island").style;
    return { width: parseFloat(s.width), height: parseFloat(s.height) };
  })()`);
const lastRect = async (island) =>
  (await island.evaluate(`window.__commands.filter(([c]) => c === "set_island_rect").map(([, a]) => a)`)).at(-1);

async function waitForPill(island) {
  await waitFor(async () => {
    const { width, height } = await islandShape(island);
    const rect = await lastRect(island);
    return width === PILL.width && height === PILL.height && rect && Math.abs(rect.width - PILL.width) <= 0.5;
  }, { timeout: 30000, what: "the pill" });
}

// The root window as the X server shows it, saved under build/e2e-shots/,
// with a reader of its pixels.
async function rootShot(session, name) {
  mkdirSync(SHOTS, { recursive: true });
  const file = join(SHOTS, `${name}.png`);
  await session.x("import", "-window", "root", file);
  const { stdout } = await run("convert", [file, "-depth", "8", "rgb:-"], {
    encoding: "buffer",
    maxBuffer: 16 * 1024 * 1024,
  });
  return (x, y) => {
    const at = (y * 1920 + x) * 3;
    return [stdout[at], stdout[at + 1], stdout[at + 2]];
  };
}

const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 24);
const dark = (pixel) => pixel.every((v) => v <= 40);

// Outside the pill the window below shows; inside it the black island.
function assertPillOverBelow(pixel, what) {
  const left = ORIGIN.x + PILL.x;
  const outside = [
    [ORIGIN.x + 20, 20], // the window's left part
    [960, 200], // below the pill
    [left - 15, 16], // beside it
    [left + PILL.width + 15, 16],
    [left + 1, PILL.height - 1], // the rounded bottom corners
    [left + PILL.width - 2, PILL.height - 1],
  ];
  for (const [x, y] of outside) {
    assert.ok(close(pixel(x, y), BELOW), `${what}: (${x}, ${y}) shows ${pixel(x, y)}, not the window below`);
  }
  for (const [x, y] of [[left + 140, 2], [left + 100, 30], [left + 2, 2], [left + PILL.width - 3, 2]]) {
    assert.ok(dark(pixel(x, y)), `${what}: (${x}, ${y}) shows ${pixel(x, y)}, not the pill`);
  }
}

describe("without a compositing manager", () => {
  let s;

  test("the window below shows around the pill, and the pill inside it", async () => {
    s = await startIsland({ compositor: false });
    assert.match(s.app.log(), /no compositing manager; the island is shaped/);
    await waitForPill(s.island);
    assertPillOverBelow(await rootShot(s.session, "desktop-pill-no-compositor"), "no compositor");
  });

  test("a click 15 px beside the pill at once after leaving its hover zone reaches the window below", async () => {
    const { session, islandId } = s;
    const below = session.start("stdbuf", "-oL", "xev", "-name", "click-below", "-geometry", "720x400+600+0",
      "-event", "button");
    const belowId = await waitFor(async () => {
      const ids = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^click-below$")).trim();
      return ids.split("\n")[0] || null;
    }, { what: "the window that reports clicks" });
    // No window manager: the island goes back on top by hand.
    await session.x("xdotool", "windowraise", islandId);
    await waitFor(async () => {
      const tree = await session.x("xwininfo", "-root", "-children");
      const order = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => Number(m[1]));
      const at = order.indexOf(Number(islandId));
      return at >= 0 && at < order.indexOf(Number(belowId));
    }, { what: "the island above the window that reports clicks" });

    const left = ORIGIN.x + PILL.x;
    // Inside the hover zone until the page has heard of it, so the island
    // takes the pointer; then out and a click in one go.
    await s.island.evaluate(recordEvents(["cursor"]));
    await session.x("xdotool", "mousemove", String(left - 5), "16");
    await waitFor(
      () => s.island.evaluate(`window.__events.cursor.map((p) => JSON.parse(p)).some((c) => c.x === ${PILL.x - 5} && c.y === 16)`),
      { what: '"cursor" in the hover zone' },
    );
    await session.x("xdotool", "mousemove", String(left - 15), "16", "click", "1");
    await waitFor(() => /ButtonPress event[\s\S]*?root:\(801,16\)/.test(below.output()), {
      what: "the click beside the pill on the window below",
    });
    await below.kill("SIGTERM");
  });

  test("a click at once after moving onto the pill opens the panel", async () => {
    const { session, island } = s;
    await session.x("xdotool", "mousemove", "960", "700");
    await waitForPill(island);
    await session.x("xdotool", "mousemove", "960", "16", "click", "1");
    await waitFor(async () => {
      const rect = await lastRect(island);
      return Math.abs(rect.width - 640) <= 0.5 && Math.abs(rect.height - 160) <= 0.5;
    }, { what: "the panel's rectangle" });
    const pixel = await rootShot(session, "desktop-panel-no-compositor");
    assert.ok(dark(pixel(960, 100)), "the panel is drawn");
    assert.ok(close(pixel(ORIGIN.x + 20, 100), BELOW), "beside the panel the window below shows");
  });

  test("`--tray pause` folds the island to the strip, an unknown item exits 2, `--tray quit` ends it", async () => {
    const { session, app, islandId } = s;
    const geometry = async () => {
      const info = await session.x("xwininfo", "-id", islandId);
      const n = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
      return { x: n("Absolute upper-left X"), width: n("Width"), height: n("Height") };
    };
    await session.x("xdotool", "mousemove", "100", "900");
    const paused = await session.runToExit({ args: ["--tray", "pause"] });
    assert.equal(paused.code, 0, paused.output);
    await waitFor(async () => JSON.stringify(await geometry()) === JSON.stringify({ x: 840, width: 240, height: 6 }), {
      what: "the strip",
    });
    await rootShot(session, "desktop-paused-by-menu-entry");

    const unknown = await session.runToExit({ args: ["--tray", "fly"] });
    assert.equal(unknown.code, 2);
    assert.equal(unknown.stderr.trim().split("\n").length, 1, unknown.stderr);
    assert.match(unknown.stderr, /unknown tray item: "fly"/);
    assert.equal(app.child.exitCode, null, "the running island goes on");
    assert.deepEqual(await geometry(), { x: 840, width: 240, height: 6 });

    const quit = await session.runToExit({ args: ["--tray", "quit"] });
    assert.equal(quit.code, 0, quit.output);
    assert.equal(await app.exit, 0);
  });

  test("`--tray quit` with no island running ends at once with 0", async () => {
    const quit = await s.session.runToExit({ args: ["--tray", "quit"], timeout: 20000 });
    assert.equal(quit.code, 0, quit.output);
  });
});

// The input-only window right below the island (topmost first in the root's
// children), as { x, y, width, height } on the root.
async function catcherBelow(session, islandId) {
  const windows = [
    ...(await session.x("xwininfo", "-root", "-children")).matchAll(/^\s+(0x[0-9a-f]+).*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/gm),
  ];
  const next = windows[windows.findIndex((m) => Number(m[1]) === Number(islandId)) + 1];
  if (!next || !/InputOnly/.test(await session.x("xwininfo", "-id", next[1]))) return null;
  return { x: Number(next[4]), y: Number(next[5]), width: Number(next[2]), height: Number(next[3]) };
}

describe("an island window moved by someone else, without a window manager", () => {
  test("the click catcher follows the move, and the panel that grows after it", async () => {
    const { session, app, island, islandId } = await startIsland({ compositor: false });
    await waitForPill(island);
    await session.x("xdotool", "windowraise", islandId);
    // The hover zone of the last rectangle sent, on the root with the window
    // at `at`: 14 px around it, cut at the window's edges, every pixel the
    // watcher's test takes (the rectangle may lie up to half a pixel short
    // of the shape's, which sends no change smaller than that).
    const zoneOf = (rect, at) => {
      const left = Math.ceil(rect.x - 14);
      return {
        x: at.x + left,
        y: at.y + Math.max(Math.ceil(rect.y - 14), 0),
        width: Math.min(Math.floor(rect.x + rect.width + 14) + 1, 720) - left,
        height: Math.min(Math.floor(rect.y + rect.height + 14) + 1, 320) - Math.max(Math.ceil(rect.y - 14), 0),
      };
    };
    const pillRect = await lastRect(island);
    const pillZone = zoneOf(pillRect, ORIGIN);
    // What was last seen of the catcher and of the island window's place, for a failure's message.
    let seen = null;
    const catcherAt = (zone) => async () => {
      const info = await session.x("xwininfo", "-id", islandId);
      const place = /Absolute upper-left X:\s+(-?\d+)[\s\S]*Absolute upper-left Y:\s+(-?\d+)/.exec(info);
      seen = { catcher: await catcherBelow(session, islandId), window: place?.slice(1).map(Number) };
      return JSON.stringify(seen.catcher) === JSON.stringify(zone);
    };
    const catcherAround = (zone, what) =>
      waitFor(catcherAt(zone), { what }).catch((error) => {
        throw new Error(`${error.message}; last seen ${JSON.stringify(seen)}`);
      });
    await catcherAround(pillZone, "the catcher around the pill");

    const moved = { x: 400, y: 60 };
    await session.x("xdotool", "windowmove", islandId, String(moved.x), String(moved.y));
    await catcherAround(zoneOf(pillRect, moved), "the catcher around the moved pill");

    // Each frame of the panel's growth reshapes the window at its new place.
    assert.deepEqual(await app.control("click open"), { clicked: true });
    const rect = await waitFor(async () => {
      const last = await lastRect(island);
      return Math.abs(last.width - 640) <= 0.5 && Math.abs(last.height - 160) <= 0.5 ? last : null;
    }, { what: "the panel's rectangle" });
    await catcherAround(zoneOf(rect, moved), "the catcher around the panel at the new place");
  });
});

describe("with picom", () => {
  test("started first: the window below shows around the pill; when it stops, the island is shaped", async () => {
    const s = await startIsland({ compositor: true });
    assert.match(s.app.log(), /a compositing manager runs/);
    await waitForPill(s.island);
    assertPillOverBelow(await rootShot(s.session, "desktop-pill-picom"), "picom");
    await s.picom.kill("SIGTERM");
    await waitFor(() => /the compositing manager stopped/.test(s.app.log()), { what: "the manager's end noticed" });
    // The window is shaped again at once; the shot is taken once the server
    // has drawn the screen without the manager.
    await s.session.x("xdotool", "mousemove", "100", "901");
    assertPillOverBelow(await rootShot(s.session, "desktop-pill-after-picom"), "after picom");
  });
});

// A shadow reaches a few pixels past the window's right and bottom edges
// (and further past its left and top, off the screen here).
function assertNoShadowEdge(pixel) {
  const right = ORIGIN.x + 720;
  for (const [x, y] of [[right + 3, 100], [960, 323], [right + 3, 323], [ORIGIN.x - 3, 100]]) {
    const shown = pixel(x, y);
    assert.ok(shown.every((v, i) => Math.abs(v - BELOW[i]) <= 6), `(${x}, ${y}) shows ${shown}, a shadow's edge`);
  }
}

describe("with picom drawing shadows", () => {
  test("no shadow edge around the island window's clear parts", async () => {
    const s = await startIsland({ compositor: true, shadow: true });
    await waitForPill(s.island);
    assert.match(await s.session.x("xprop", "-id", s.islandId, "_COMPTON_SHADOW"), /= 0$/m);
    assertNoShadowEdge(await rootShot(s.session, "desktop-pill-picom-shadows"));
  });

  test("under openbox, whose frame picom draws the shadow of: no shadow edge either", async () => {
    const s = await startIsland({ compositor: true, shadow: true, windowManager: ["openbox", "--sm-disable"] });
    await waitForPill(s.island);
    const frame = /Parent window id: (0x[0-9a-f]+)/.exec(await s.session.x("xwininfo", "-tree", "-id", s.islandId))[1];
    assert.notEqual(Number(frame), Number(/Root window id: (0x[0-9a-f]+)/.exec(
      await s.session.x("xwininfo", "-tree", "-id", s.islandId))[1]), "openbox framed the island");
    assert.match(await s.session.x("xprop", "-id", frame, "_COMPTON_SHADOW"), /= 0$/m);
    assertNoShadowEdge(await rootShot(s.session, "desktop-pill-openbox-picom-shadows"));
  });

  test("an attention mark a window manager puts on the island is taken off", async () => {
    const s = await startIsland({ compositor: false, windowManager: ["openbox", "--sm-disable"] });
    await waitForPill(s.island);
    const state = () => s.session.x("xprop", "-id", s.islandId, "_NET_WM_STATE");
    assert.doesNotMatch(await state(), /DEMANDS_ATTENTION/);
    const spy = s.session.start("stdbuf", "-oL", "xprop", "-id", s.islandId, "-spy", "_NET_WM_STATE");
    await waitFor(() => /_NET_WM_STATE/.test(spy.output()), { what: "xprop watching" });
    const seen = () => spy.output().trim().split("\n");
    const before = seen().length;
    // What a manager does that refuses the island the focus (KWin), asked of openbox.
    await s.session.x("wmctrl", "-i", "-r", s.islandId, "-b", "add,demands_attention");
    // xprop reads the property when it hears of a change: where the mark is
    // taken off before it reads, both changes show without it.
    await waitFor(() => {
      const lines = seen();
      return lines.length >= before + 2 && !/DEMANDS_ATTENTION/.test(lines.at(-1));
    }, { what: "the mark put on and taken off" });
    assert.doesNotMatch(await state(), /DEMANDS_ATTENTION/);
    assert.match(await state(), /_NET_WM_STATE_ABOVE/);
    spy.kill("SIGTERM");
  });
});

describe("under xfwm4 without its compositor", () => {
  test("a click in the hover margin beside the pill stays with the island after a window is mapped below it", async () => {
    const s = await startIsland({ compositor: false, windowManager: ["xfwm4", "--compositor=off"] });
    const { session, island, islandId } = s;
    await waitForPill(island);
    // In the hover margin left of the pill, below the top of a window's frame.
    const left = ORIGIN.x + PILL.x;
    const inMargin = [left - 5, PILL.height + 8];
    await island.evaluate(recordEvents(["cursor"]));
    await session.x("xdotool", "mousemove", String(inMargin[0]), String(inMargin[1]));
    await waitFor(
      () => island.evaluate(`window.__events.cursor.map((p) => JSON.parse(p)).some((c) => c.x === ${PILL.x - 5})`),
      { what: '"cursor" in the hover zone' },
    );
    // The manager stacks a new window right below the island, which stays above.
    const below = session.start("stdbuf", "-oL", "xev", "-name", "click-below", "-geometry", "720x400+600+0",
      "-event", "button");
    const frameOf = async (id) => /Parent window id: (0x[0-9a-f]+)/.exec(await session.x("xwininfo", "-tree", "-id", id))[1];
    const islandFrame = await frameOf(islandId);
    await waitFor(async () => {
      const belowId = (await session.x("xdotool", "search", "--onlyvisible", "--name", "^click-below$")).split("\n")[0];
      if (!belowId) return false;
      const belowFrame = Number(await frameOf(belowId));
      // Topmost first: the island's frame, the window catching the margin's clicks, then the new one.
      const order = [...(await session.x("xwininfo", "-root", "-children")).matchAll(/^\s+(0x[0-9a-f]+).*\s\d+x\d+\+(-?\d+)\+/gm)];
      const at = order.findIndex((m) => Number(m[1]) === Number(islandFrame));
      const next = order[at + 1];
      const catcher = next && Number(next[2]) === left - 14;
      return at >= 0 && catcher && order.findIndex((m) => Number(m[1]) === belowFrame) > at + 1;
    }, { what: "the click catcher right below the island, above the new window" });
    await session.x("xdotool", "click", "1");
    // Then a click on the new window outside the island's margin: the first
    // one, had it reached the window, comes before it.
    await session.x("xdotool", "mousemove", "700", "300", "click", "1");
    await waitFor(() => /root:\(700,300\)/.test(below.output()), { what: "the click on the new window" });
    assert.doesNotMatch(below.output(), new RegExp(`root:\\(${inMargin[0]},${inMargin[1]}\\)`));
    await below.kill("SIGTERM");
  });
});

describe("the installed menu entry", () => {
  test("holds the tray's five items, each starting `orvane --tray <id>`", async () => {
    const prefix = mkdtempSync(join(tmpdir(), "orvane-install-"));
    try {
      await run(process.env.ORVANE_CMAKE, ["--install", process.env.ORVANE_BUILD_DIR, "--prefix", prefix]);
      const entry = readFileSync(join(prefix, "share", "applications", "orvane.desktop"), "utf8");
      assert.match(entry, /^Actions=open;setup;settings;pause;quit;$/m);
      const actions = [...entry.matchAll(/\[Desktop Action (\w+)\]\nName=(.+)\nExec=(.+)/g)].map((m) => m.slice(1));
      assert.deepEqual(actions, [
        ["open", "Open Orvane", "orvane --tray open"],
        ["setup", "AI 연결 설정…", "orvane --tray setup"],
        ["settings", "Settings…", "orvane --tray settings"],
        ["pause", "Pause", "orvane --tray pause"],
        ["quit", "Quit", "orvane --tray quit"],
      ]);
    } finally {
      rmSync(prefix, { recursive: true, force: true });
    }
  });
});
