// Copies a big file through "ingest_file" in the running program and prints
// its time beside `cp` of the same file, the longest gap between the island
// page's frames while the copy runs and the longest wait for the reply of a
// main-thread command meanwhile.
//   node --experimental-websocket scripts/bench-ingest.mjs PROGRAM [MIB] [RUNS]
// With BENCH_COLD=1 (and the right to write /proc/sys/vm/drop_caches) every
// copy reads from the disk.
import { execFileSync } from "node:child_process";
import { closeSync, openSync, rmSync, statSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";

import { startSession, waitFor } from "../tests/e2e/harness.mjs";

const [program, mib = "1024", runs = "3"] = process.argv.slice(2);
if (!program) {
  console.error("usage: bench-ingest.mjs PROGRAM [MIB] [RUNS]");
  process.exit(2);
}
process.env.ORVANE_PROGRAM = program;

/** A file of MIB mebibytes of varied bytes (no sparse holes to cheat the copy). */
function makeFile(path, size) {
  const chunk = Buffer.alloc(1 << 20);
  const fd = openSync(path, "w");
  for (let i = 0; i < size; i++) {
    chunk.fill(i & 255);
    chunk.writeUInt32LE(i, 0);
    writeSync(fd, chunk);
  }
  closeSync(fd);
}

// In the page: the gaps between its frames (requestAnimationFrame), the
// longest wait for a main-thread command's reply (the main thread is also the
// one that puts the island's frames on the screen), and the copy's own time.
const measure = (path) => `(async () => {
  const bridge = await window.orvaneShell;
  let nextId = 5000000;
  const call = (name, args) => new Promise((resolve) => {
    const id = nextId++;
    const done = (replyId, ok, text) => {
      if (replyId !== id) return;
      bridge.replied.disconnect(done);
      resolve({ ok, text });
    };
    bridge.replied.connect(done);
    bridge.call(id, name, JSON.stringify(args));
  });
  let running = true;
  let last = performance.now();
  let longestFrame = 0;
  let frames = 0;
  const tick = (now) => {
    longestFrame = Math.max(longestFrame, now - last);
    last = now;
    frames++;
    if (running) requestAnimationFrame(tick);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(tick); });
  let longestReply = 0;
  const heartbeat = (async () => {
    while (running) {
      const sent = performance.now();
      await call("set_island_rect", { x: 40, y: 0, width: 640, height: 176 });
      longestReply = Math.max(longestReply, performance.now() - sent);
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
  })();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const start = performance.now();
  const reply = await call("ingest_file", { path: ${JSON.stringify(path)} });
  const elapsed = performance.now() - start;
  await new Promise((resolve) => setTimeout(resolve, 100));
  running = false;
  await heartbeat;
  return { reply, elapsed, longestFrame, longestReply, frames };
})()`;

/** Empties the page cache when allowed (BENCH_COLD=1), so the copy reads from the disk. */
function dropCaches() {
  execFileSync("sync");
  if (process.env.BENCH_COLD !== "1") return;
  try {
    writeFileSync("/proc/sys/vm/drop_caches", "1");
  } catch {
    console.error("cannot empty the page cache here; the runs are warm");
    process.env.BENCH_COLD = "0";
  }
}

const session = await startSession();
try {
  const source = join(session.root, "big.bin");
  makeFile(source, Number(mib));
  const size = statSync(source).size;
  const app = await session.launch();
  const island = await app.page("/index.html");
  await waitFor(() => island.evaluate("!!window.orvaneShell"), { what: "the page bridge" });

  const rows = [];
  for (let run = 0; run < Number(runs); run++) {
    dropCaches();
    const target = join(session.root, `cp-${run}.bin`);
    const cpStart = process.hrtime.bigint();
    execFileSync("cp", [source, target]);
    const cpMs = Number(process.hrtime.bigint() - cpStart) / 1e6;
    rmSync(target);

    dropCaches();
    const result = await island.evaluate(measure(source));
    if (!result.reply.ok) throw new Error(`ingest_file failed: ${result.reply.text}`);
    rmSync(JSON.parse(result.reply.text).path);
    rows.push({ cpMs, ingestMs: result.elapsed, ...result });
  }

  const cache = process.env.BENCH_COLD === "1" ? "cold page cache" : "warm page cache";
  console.log(`ingest_file of ${(size / 2 ** 20).toFixed(0)} MiB, ${rows.length} runs, ${cache}`);
  console.log("run   cp (ms)   ingest_file (ms)   ratio   longest frame gap (ms)   longest reply (ms)");
  rows.forEach((r, i) => {
    console.log(
      `${String(i + 1).padStart(3)}  ${r.cpMs.toFixed(0).padStart(8)}  ${r.ingestMs.toFixed(0).padStart(17)}` +
        `  ${(r.ingestMs / r.cpMs).toFixed(2).padStart(6)}  ${r.longestFrame.toFixed(1).padStart(23)}` +
        `  ${r.longestReply.toFixed(1).padStart(19)}`,
    );
  });
} finally {
  await session.close();
}
