// Start-up when the session's services misbehave, and the start-up trace: a
// Secret Service that never answers or no session bus at all must not hold a
// first start or a second one, and a second start hands over before it opens
// the window system.
import assert from "node:assert/strict";
import { test } from "node:test";

import { bridgeCall, startSession, waitFor } from "./harness.mjs";

// A start that waited on the keyring would take 25 s per call; these bounds
// only tell a wait that ends from one that hangs.
const HANG = 20000;

const PHASES = ["main", "former keys", "settings", "context", "instance", "shell loaded", "application",
  "drawing path", "island window", "setup hook"];

/** The trace lines of the log, in order: [{ phase, ms }]. */
function traces(log) {
  return [...log.matchAll(/ trace (.+) (\d+(?:\.\d+)?) ms$/gm)].map((m) => ({ phase: m[1], ms: Number(m[2]) }));
}

async function listenForTray(island) {
  await island.evaluate(`(async () => {
    window.__trays = [];
    const bridge = await window.orvaneShell;
    bridge.event.connect((name, payload) => { if (name === "tray") window.__trays.push(JSON.parse(payload)); });
  })()`);
}

const call = (page, command, args) => page.evaluate(bridgeCall("call", command, JSON.stringify(args)));

// Each key command on a keyring that never answers: its reply within the
// bound (and the one page question at most that may be ahead of it on the
// key lane), with the time-out text where the command fails; the island
// answers at once meanwhile.
async function keyCommandsGiveUpInTime(island) {
  const BOUND = 2000;
  const TIMED_OUT = { ok: false, text: "Secret Service: no answer within 2000 ms" };
  const cases = [
    ["secret_set", { key: "github-token", value: "ghp_1" }, TIMED_OUT],
    ["secret_present", { key: "github-token" }, { ok: true, text: "false" }],
    ["secret_clear", { key: "github-token" }, TIMED_OUT],
    ["open_n8n", {}, { ok: true, text: "null" }],
  ];
  for (const [command, args, expected] of cases) {
    const began = Date.now();
    const pending = call(island, command, args);
    const boot = Date.now();
    assert.equal((await call(island, "boot", {})).ok, true);
    assert.ok(Date.now() - boot < 1000, `boot answered in ${Date.now() - boot} ms while ${command} waited`);
    assert.deepEqual(await pending, expected, command);
    const took = Date.now() - began;
    assert.ok(took < 2 * BOUND + 3000, `${command} answered after ${took} ms`);
  }
}

for (const [secrets, what] of [["stalled", "a Secret Service that never answers"], ["none", "no session bus"]]) {
  test(`with ${what}: the island shows, --tray open and --tray quit act on it`, async () => {
    const session = await startSession({ secrets });
    try {
      const app = await session.launch({ env: { ORVANE_TRACE: "1" } });
      const island = await app.page("/index.html");
      await waitFor(() => /trace island exposed/.test(app.log()), { what: "the island on the screen" });
      const keys = traces(app.log()).find((t) => t.phase === "former keys");
      assert.ok(keys && keys.ms < HANG, `former keys looked for after ${keys?.ms} ms`);
      if (secrets === "stalled") {
        assert.match(app.log(), /former keys not looked for: .*no answer within 2000 ms/);
        await keyCommandsGiveUpInTime(island);
      }

      await listenForTray(island);
      const open = await session.runToExit({ args: ["--tray", "open"], timeout: HANG });
      assert.equal(open.code, 0, open.output);
      await waitFor(() => island.evaluate("window.__trays.includes('open')"), { what: "tray open at the island" });

      const quit = await session.runToExit({ args: ["--tray", "quit"], timeout: HANG });
      assert.equal(quit.code, 0, quit.output);
      // The page's own questions to the keyring must not hold the main thread.
      let timer;
      const code = await Promise.race([
        app.exit,
        new Promise((resolve) => (timer = setTimeout(() => resolve("still running"), HANG))),
      ]);
      clearTimeout(timer);
      assert.equal(code, 0);
    } finally {
      await session.close();
    }
  });
}

test("a second start hands over without the display, and the trace's phases come in order", async () => {
  const session = await startSession();
  try {
    const app = await session.launch({ env: { ORVANE_TRACE: "1" } });
    const island = await app.page("/index.html");
    await waitFor(() => /trace island page loaded/.test(app.log()) && /trace island exposed/.test(app.log()), {
      what: "the island shown and loaded",
    });
    const first = traces(app.log());
    const names = first.map((t) => t.phase);
    const order = PHASES.map((phase) => names.indexOf(phase));
    assert.ok(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1])), `phases: ${names.join(", ")}`);
    for (const late of ["island exposed", "island page loaded"]) {
      assert.ok(names.indexOf(late) > names.indexOf("setup hook"), `${late} after the setup hook: ${names.join(", ")}`);
    }
    // The main thread's phases; the HTTP client loads on a thread of its own.
    const ms = first.filter((t) => t.phase !== "http client loaded").map((t) => t.ms);
    assert.deepEqual(ms, [...ms].sort((a, b) => a - b), "the times grow");
    assert.ok(ms[0] > 0, "counted from the process's start");
    // A virtual display offers no direct rendering: the drawing path is known
    // before any OpenGL is loaded, and Qt's reports of the missing context
    // stay off the terminal.
    assert.match(app.log(), /drawing path: software, the X server offers no direct rendering/);
    assert.doesNotMatch(app.output, /OpenGL context|graphics backend/);

    // A display that does not exist: a start that opened it would end with 101.
    await listenForTray(island);
    const second = await session.runToExit({ env: { DISPLAY: ":999" }, timeout: HANG });
    assert.equal(second.code, 0, second.output);
    await waitFor(() => island.evaluate("window.__trays.includes('open')"), { what: "tray open at the island" });
    await app.stop();
  } finally {
    await session.close();
  }
});
