// The driver of bench-island-cpu.sh: on one virtual display it measures the
// yardsticks (the animating pill page in minimal_webview with its default
// settings and on the program's software drawing path, and the static page),
// then starts the program, brings it into each state with
// real pointer input and the tray's pause, and reads the CPU time of its
// process tree and of the X server from /proc before and after each window.
// The yardsticks run again after the program, and their two figures are
// averaged, so that a machine that got busier meanwhile shows in the spread.
// The tree's threads are also summed by their role (the renderer's main,
// compositor and raster threads, the browser's display compositor, the IPC
// threads, the program's main thread and its own), to tell where a frame's
// CPU goes.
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

const ticksOf = (statPath) => {
  const stat = readFileSync(statPath, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
};

// What a thread of the tree does, from its process (the root is the browser
// process: the program or the minimal window) and its name.
const ROLES = [
  "renderer: main thread (script, style, layout, paint)",
  "renderer: compositor thread",
  "renderer: raster workers",
  "renderer: IPC thread",
  "browser: main thread (Qt, the webview's UI side)",
  "browser: display compositor",
  "browser: IPC thread",
  "browser: the program's own threads (watcher, runtime)",
  "browser: OpenGL drawn by the CPU (llvmpipe)",
  "other threads and processes",
];
const OTHER = ROLES.at(-1);
function roleOf(root, pid, tid, name, renderer) {
  if (renderer) {
    if (tid === pid) return ROLES[0];
    if (name === "Compositor") return ROLES[1];
    if (name.startsWith("CompositorTileW")) return ROLES[2];
    if (name === "Chrome_ChildIOT") return ROLES[3];
    return OTHER;
  }
  if (pid !== root) return OTHER;
  if (tid === pid) return ROLES[4];
  if (name === "VizCompositorTh") return ROLES[5];
  if (name === "Chrome_IOThread") return ROLES[6];
  if (name === "orvane") return ROLES[7];
  if (name.startsWith("llvmpipe-")) return ROLES[8];
  return OTHER;
}

// utime + stime, in clock ticks, of the process and all its descendants, in
// all and by the role of their threads.
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const own = ticksOf(`/proc/${name}/stat`);
      parent.set(Number(name), own.parent);
      ticks.set(Number(name), own.ticks);
    } catch {
      // The process ended while the list was read.
    }
  }
  let total = 0;
  let processes = 0;
  const roles = new Map(ROLES.map((role) => [role, 0]));
  for (const [pid, own] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p !== root) continue;
      total += own;
      processes += 1;
      try {
        const renderer = readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
        for (const task of readdirSync(`/proc/${pid}/task`)) {
          const tid = Number(task);
          const name = readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
          const role = roleOf(root, pid, tid, name, renderer);
          roles.set(role, roles.get(role) + ticksOf(`/proc/${pid}/task/${task}/stat`).ticks);
        }
      } catch {
        // The process or the thread ended meanwhile.
      }
      break;
    }
  }
  return { total, processes, roles };
}

/** CPU of the tree under `pid` (in all and by role) and of the X server over the window, in % of one core. */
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
    roles: new Map(ROLES.map((role) => [role, percent(end.roles.get(role) - start.roles.get(role))])),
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

const mean = (a, b) => ({
  tree: (a.tree + b.tree) / 2,
  x: (a.x + b.x) / 2,
  processes: a.processes,
  roles: new Map(ROLES.map((role) => [role, (a.roles.get(role) + b.roles.get(role)) / 2])),
});

const session = await startSession();
try {
  const xserver = session.processes[0].pid;
  const animatedBefore = await yardstick(session, xserver, animatedPage);
  const softwareBefore = await yardstick(session, xserver, "--software", animatedPage);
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
  const softwareAfter = await yardstick(session, xserver, "--software", animatedPage);
  const staticAfter = await yardstick(session, xserver);
  const animated = mean(animatedBefore, animatedAfter);
  const software = mean(softwareBefore, softwareAfter);
  const still = mean(staticBefore, staticAfter);

  const path = /drawing path: .*/.exec(log)?.[0];
  const cell = (value) => value.toFixed(2).padStart(7);
  const row = (name, m, ratio) =>
    `${name.padEnd(26)} ${cell(m.tree)} % ${cell(m.x)} %   ${ratio.padEnd(40)} (${m.processes} processes)`;
  const times = (m) =>
    `${(m.tree / animated.tree).toFixed(2)}x the animating (${(m.tree / software.tree).toFixed(2)}x in software)`;
  const over = (m) => `${m.tree - still.tree >= 0 ? "+" : ""}${(m.tree - still.tree).toFixed(2)} over the static`;
  console.log(`CPU in % of one core over ${seconds} s per state: whole process tree, X server`);
  if (path) console.log(`the program's ${path}`);
  console.log(row("animating yardstick", animated, `(${cell(animatedBefore.tree).trim()} then ${cell(animatedAfter.tree).trim()})`));
  console.log(row("  the same in software", software, `(${cell(softwareBefore.tree).trim()} then ${cell(softwareAfter.tree).trim()})`));
  console.log(row("static yardstick", still, `(${cell(staticBefore.tree).trim()} then ${cell(staticAfter.tree).trim()})`));
  console.log(row("pill at rest", pill, times(pill)));
  console.log(row("panel, pointer still", panel, times(panel)));
  console.log(row("paused", paused, over(paused)));
  console.log("goals: pill at most 0.12x the animating, panel at most 0.20x, paused within 0.30 over the static");
  console.log("where the CPU goes, in % of one core, by the role of the threads:");
  const columns = [
    ["animating", animated],
    ["software", software],
    ["pill", pill],
    ["panel", panel],
    ["paused", paused],
  ];
  console.log(`  ${"".padEnd(54)}${columns.map(([name]) => name.padStart(10)).join("")}`);
  for (const role of ROLES) {
    console.log(`  ${role.padEnd(54)}${columns.map(([, m]) => m.roles.get(role).toFixed(2).padStart(10)).join("")}`);
  }
} finally {
  await session.close();
}
