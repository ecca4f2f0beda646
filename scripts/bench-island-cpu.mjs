// The driver of bench-island-cpu.sh: starts the program under Xvfb, brings it
// into each state with real pointer input and the tray's pause, and reads the
// CPU time of its process tree from /proc before and after each window.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { startSession, waitFor } from "../tests/e2e/harness.mjs";

const seconds = Number(process.argv[2] ?? 30);
const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let app;
let island;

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

async function measure(pid) {
  // The debugging connection stays closed while the figures are taken.
  island.close();
  const start = treeTicks(pid);
  const begun = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const end = treeTicks(pid);
  const wall = Number(process.hrtime.bigint() - begun) / 1e9;
  island = await app.page("/index.html");
  return { percent: ((end.total - start.total) / ticksPerSecond / wall) * 100, processes: end.processes };
}

const session = await startSession();
try {
  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  const settings = JSON.parse(readFileSync(new URL("../tests/data/settings-default.json", import.meta.url)));
  writeFileSync(join(folder, "settings.json"), JSON.stringify({ ...settings, setupDone: true }));

  await session.x("xdotool", "mousemove", "100", "700");
  app = await session.launch();
  const pid = app.child.pid;
  island = await app.page("/index.html");
  const shape = () =>
    island.evaluate(`(() => {
      const s = document.getElementById("island").style;
      return parseFloat(s.width) + "x" + parseFloat(s.height);
    })()`);
  await waitFor(async () => (await shape()) === "288x32", { timeout: 30000, what: "the pill" });
  await sleep(3000);

  const pill = await measure(pid);

  await session.x("xdotool", "mousemove", "960", "16");
  await sleep(300);
  await session.x("xdotool", "click", "1");
  await waitFor(async () => (await shape()) === "640x160", { what: "the panel" });
  await session.x("xdotool", "mousemove", "960", "100");
  await sleep(3000);
  const panel = await measure(pid);

  await app.control("click pause");
  await waitFor(async () => (await shape()) === "184x0", { what: "the folded island" });
  await sleep(3000);
  const paused = await measure(pid);

  const line = (name, m, base) =>
    `${name.padEnd(8)} ${m.percent.toFixed(2).padStart(6)} % of one core` +
    (base ? `   ${(m.percent - base.percent >= 0 ? "+" : "") + (m.percent - base.percent).toFixed(2)} over paused` : "") +
    `   (${m.processes} processes)`;
  console.log(`CPU over ${seconds} s per state, whole process tree:`);
  console.log(line("paused", paused));
  console.log(line("pill", pill, paused));
  console.log(line("panel", panel, paused));
} finally {
  await session.close();
}
