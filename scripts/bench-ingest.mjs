// Copies a big file through "ingest_file" in the running program and prints
// its time beside `cp` of the same file, and the longest gap between the
// island page's frames while the copy runs.
//   node --experimental-websocket scripts/bench-ingest.mjs PROGRAM [MIB] [RUNS]
import { execFileSync } from "node:child_process";
import { closeSync, openSync, rmSync, statSync, writeSync } from "node:fs";
import { join } from "node:path";

import { bridgeCall, startSession, waitFor } from "../tests/e2e/harness.mjs";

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

// In the page: frame gaps from requestAnimationFrame, and the command's time.
const measure = (path) => `(async () => {
  let last = performance.now();
  let longest = 0;
  let frames = 0;
  let running = true;
  const tick = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    frames++;
    if (running) requestAnimationFrame(tick);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(tick); });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const start = performance.now();
  const reply = await ${bridgeCall("call", "ingest_file", "PATH_ARGS")};
  const elapsed = performance.now() - start;
  await new Promise((resolve) => setTimeout(resolve, 100));
  running = false;
  return { reply, elapsed, longest, frames };
})()`.replace('"PATH_ARGS"', JSON.stringify(JSON.stringify({ path })));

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
    execFileSync("sync");
    const target = join(session.root, `cp-${run}.bin`);
    const cpStart = process.hrtime.bigint();
    execFileSync("cp", [source, target]);
    const cpMs = Number(process.hrtime.bigint() - cpStart) / 1e6;
    rmSync(target);

    execFileSync("sync");
    const result = await island.evaluate(measure(source));
    if (!result.reply.ok) throw new Error(`ingest_file failed: ${result.reply.text}`);
    rmSync(JSON.parse(result.reply.text).path);
    rows.push({ cpMs, ingestMs: result.elapsed, gapMs: result.longest, frames: result.frames });
  }

  console.log(`ingest_file of ${(size / 2 ** 20).toFixed(0)} MiB, ${rows.length} runs`);
  console.log("run   cp (ms)   ingest_file (ms)   ratio   longest frame gap (ms)   frames");
  rows.forEach((r, i) => {
    console.log(
      `${String(i + 1).padStart(3)}  ${r.cpMs.toFixed(0).padStart(8)}  ${r.ingestMs.toFixed(0).padStart(17)}` +
        `  ${(r.ingestMs / r.cpMs).toFixed(2).padStart(6)}  ${r.gapMs.toFixed(1).padStart(23)}  ${String(r.frames).padStart(7)}`,
    );
  });
} finally {
  await session.close();
}
