// The driver of bench-island-cpu.sh: on one virtual display it measures the
// two yardsticks (the animating pill page and the static page, both in
// minimal_webview), then starts the program, brings it into each state with
// real pointer input and the tray's pause, and reads the CPU time of its
// process tree and of the X server from /proc before and after each window.
// The yardsticks run again after the program, and their two figures are
// averaged, so that a machine that got busier meanwhile shows in the spread.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startSession, waitFor } from "../tests/e2e/harness.mjs";

const seconds = Number(process.argv[2] ?? 30);
const minimal = process.env.ORVANE_MINIMAL;
const animatedPage = fileURLToPath(new URL("../bench/animated-pill.html", import.meta.url));
const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const SETTLE_MS = 5000;

// utime + stime, in clock ticks, of the process and all its descendants.
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // The process ended while the list was read.
    }
  }
  let total = 0;
  let processes = 0;
  for (const [pid, own] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += own;
        processes += 1;
        break;
      }
    }
  }
  return { total, processes };
}

/** CPU of the tree under `pid` and of the X server over the window, in % of one core. */
async function measure(pid, xserver) {
  const start = treeTicks(pid);
  const xstart = treeTicks(xserver);
  const begun = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const end = treeTicks(pid);
  const xend = treeTicks(xserver);
  const wall = Number(process.hrtime.bigint() - begun) / 1e9;
  const percent = (ticks) => (ticks / ticksPerSecond / wall) * 100;
  return {
    tree: percent(end.total - start.total),
    x: percent(xend.total - xstart.total),
    processes: end.processes,
  };
}

/** One yardstick run: minimal_webview with the page, settled, measured and stopped. */
async function yardstick(session, xserver, ...page) {
  // The program itself turns Chromium's sandbox off where it runs as root.
  const root = process.getuid() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: "1" } : {};
  const child = spawn(minimal, page, { env: session.environment(root), stdio: "ignore", detached: true });
  await waitFor(async () => (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Minimal$")).trim(), {
    timeout: 30000,
    what: "the yardstick's window",
  });
  await sleep(SETTLE_MS);
  const figure = await measure(child.pid, xserver);
  const done = new Promise((resolve) => child.once("exit", resolve));
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {}
  await done;
  await sleep(1000);
  return figure;
}

const mean = (a, b) => ({ tree: (a.tree + b.tree) / 2, x: (a.x + b.x) / 2, processes: a.processes });

const session = await startSession();
try {
  const xserver = session.processes[0].pid;
  const animatedBefore = await yardstick(session, xserver, animatedPage);
  const staticBefore = await yardstick(session, xserver);

  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  const settings = JSON.parse(readFileSync(new URL("../tests/data/settings-default.json", import.meta.url)));
  writeFileSync(join(folder, "settings.json"), JSON.stringify({ ...settings, setupDone: true }));

  await session.x("xdotool", "mousemove", "100", "700");
  const app = await session.launch();
  const pid = app.child.pid;
  let island = await app.page("/index.html");
  const shape = () =>
    island.evaluate(`(() => {
      const s = document.getElementById("island").style;
      return parseFloat(s.width) + "x" + parseFloat(s.height);
    })()`);
  // The debugging connection stays closed while the figures are taken.
  const measureProgram = async () => {
    island.close();
    const figure = await measure(pid, xserver);
    island = await app.page("/index.html");
    return figure;
  };

  await waitFor(async () => (await shape()) === "288x32", { timeout: 30000, what: "the pill" });
  await sleep(SETTLE_MS);
  const pill = await measureProgram();

  await session.x("xdotool", "mousemove", "960", "16");
  await sleep(300);
  await session.x("xdotool", "click", "1");
  await waitFor(async () => (await shape()) === "640x160", { what: "the panel" });
  await session.x("xdotool", "mousemove", "960", "100");
  await sleep(SETTLE_MS);
  const panel = await measureProgram();

  await app.control("click pause");
  await waitFor(async () => (await shape()) === "184x0", { what: "the folded island" });
  await sleep(SETTLE_MS);
  const paused = await measureProgram();
  const log = app.log();
  await app.stop();
  await sleep(1000);

  const animatedAfter = await yardstick(session, xserver, animatedPage);
  const staticAfter = await yardstick(session, xserver);
  const animated = mean(animatedBefore, animatedAfter);
  const still = mean(staticBefore, staticAfter);

  const path = /drawing path: .*/.exec(log)?.[0];
  const cell = (value) => value.toFixed(2).padStart(7);
  const row = (name, m, ratio) =>
    `${name.padEnd(26)} ${cell(m.tree)} % ${cell(m.x)} %   ${ratio.padEnd(24)} (${m.processes} processes)`;
  const times = (m) => `${(m.tree / animated.tree).toFixed(2)}x the animating`;
  const over = (m) => `${m.tree - still.tree >= 0 ? "+" : ""}${(m.tree - still.tree).toFixed(2)} over the static`;
  console.log(`CPU in % of one core over ${seconds} s per state: whole process tree, X server`);
  if (path) console.log(`the program's ${path}`);
  console.log(row("animating yardstick", animated, `(${cell(animatedBefore.tree).trim()} then ${cell(animatedAfter.tree).trim()})`));
  console.log(row("static yardstick", still, `(${cell(staticBefore.tree).trim()} then ${cell(staticAfter.tree).trim()})`));
  console.log(row("pill at rest", pill, times(pill)));
  console.log(row("panel, pointer still", panel, times(panel)));
  console.log(row("paused", paused, over(paused)));
  console.log("goals: pill at most 0.40x the animating; panel at most 1.2x (half of the 2.4x it took");
  console.log("before its drawing was cut); paused within 0.30 over the static");
} finally {
  await session.close();
}
