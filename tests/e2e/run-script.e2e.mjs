// scripts/run.sh on a machine with no display, as the README has a new user
// run it (with the program built already, ORVANE_PROGRAM): a window manager
// runs on the virtual display it makes; the terminal shows its own two lines
// and nothing of the program (a release's quiet terminal, ORVANE_TEST_QUIET)
// or of the session bus and keyring, over a start, the web chat opened and
// closed and a quit; a second run.sh hands over in one line without a
// display; and Ctrl+C leaves no folder and no process behind.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

import { PageConnection, bridgeCall, waitFor } from "./harness.mjs";

const execute = promisify(execFile);
const RUN_SH = fileURLToPath(new URL("../../scripts/run.sh", import.meta.url));
const SHOTS = fileURLToPath(new URL("../../build/e2e-shots/", import.meta.url));
const NAMED = /No display: running on the virtual display (:\d+) \(XAUTHORITY=(\S+)\)\./;
const OWN_LINES = /^No display: running on the virtual display (:\d+) \(XAUTHORITY=(\S+)\)\.\nCtrl\+C ends the program and the virtual display\.\n$/;

let root;
let env;
const started = [];

before(() => {
  root = mkdtempSync(join(tmpdir(), "orvane-run-"));
  const folder = (name) => {
    const path = join(root, name);
    mkdirSync(path, { recursive: true, mode: 0o700 });
    return path;
  };
  const roaming = folder("roaming");
  mkdirSync(join(roaming, "Orvane"));
  writeFileSync(join(roaming, "Orvane", "settings.json"), JSON.stringify({
    soundEnabled: false, soundVolume: 0.12, autoCloseInterval: 60, absenceInterval: 180,
    activeIntegrations: [], screen: "primary", autostart: false, setupDone: true,
  }));
  // The single-instance claim's folders, of this test's own (see the harness).
  const userRoot = folder("user");
  mkdirSync(join(userRoot, "run", "user", String(process.getuid())), { recursive: true, mode: 0o700 });
  mkdirSync(join(userRoot, "home"), { mode: 0o700 });
  const keep = ["PATH", "LANG", "USER", "LOGNAME", "SHELL", "TERM", "ORVANE_TEST_RUN"];
  env = {
    ...Object.fromEntries(keep.filter((k) => process.env[k]).map((k) => [k, process.env[k]])),
    APPDATA: roaming,
    LOCALAPPDATA: folder("local"),
    USERPROFILE: folder("home"),
    HOME: folder("home"),
    TMPDIR: folder("tmp"),
    XDG_RUNTIME_DIR: folder("run"),
    XDG_CONFIG_HOME: folder("config"),
    XDG_DATA_HOME: folder("data"),
    XDG_CACHE_HOME: folder("cache"),
    ORVANE_PROGRAM: process.env.ORVANE_PROGRAM,
    ORVANE_TEST_QUIET: "1",
    ORVANE_TEST_CONTROL: join(root, "control.sock"),
    ORVANE_TEST_USER_ROOT: userRoot,
  };
});

after(async () => {
  for (const script of started) await script.stop();
  rmSync(root, { recursive: true, force: true });
});

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// run.sh as a terminal starts it: a process group of its own, which Ctrl+C
// signals as a whole.
function startRunScript(extra = {}) {
  const child = spawn("bash", [RUN_SH], { env: { ...env, ...extra }, stdio: ["ignore", "pipe", "pipe"], detached: true });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const exit = new Promise((resolve) => child.once("exit", (code, signal) => resolve(code ?? signal)));
  const script = {
    child,
    exit,
    output: () => output,
    ctrlC: () => process.kill(-child.pid, "SIGINT"),
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) {
        try {
          process.kill(-child.pid, "SIGTERM");
        } catch {}
        await exit;
      }
    },
  };
  started.push(script);
  return script;
}

// The processes still in the script's group, or with this test's data
// folders in their environment (whatever they did to their group).
function leftOver(group) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const environ = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0");
      if (Number(fields[2]) === group || environ.includes(`APPDATA=${env.APPDATA}`)) {
        found.push(`${pid} ${readFileSync(`/proc/${pid}/cmdline`, "latin1").replaceAll("\0", " ")}`);
      }
    } catch {}
  }
  return found;
}

const folders = () => readdirSync(env.TMPDIR);

function control(request) {
  return new Promise((resolve, reject) => {
    const socket = createConnection(env.ORVANE_TEST_CONTROL);
    socket.setEncoding("utf8");
    let text = "";
    socket.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        socket.end();
        resolve(JSON.parse(text));
      }
    });
    socket.once("error", reject);
    socket.write(`${request}\n`);
  });
}

async function pageOf(port, ending) {
  const target = await waitFor(async () => {
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    return targets.find((t) => t.type === "page" && t.url.endsWith(ending));
  }, { timeout: 30000, what: `the page ${ending}` });
  const page = await PageConnection.open(target.webSocketDebuggerUrl);
  await waitFor(() => page.evaluate("document.readyState === 'complete'"), { what: `${ending} loaded` });
  return page;
}

test("run.sh without a display: a window manager, a quiet terminal, one line for a second run, nothing left", async () => {
  const port = await freePort();
  const first = startRunScript({ QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` });
  const [, display, authority] = await waitFor(() => NAMED.exec(first.output()), {
    timeout: 60000,
    what: "run.sh's two lines",
  });
  const x = (tool, ...args) => execute(tool, args, { env: { ...env, DISPLAY: display, XAUTHORITY: authority } });
  const managerCheck = (await x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")).stdout;
  assert.match(managerCheck, /window id # 0x[0-9a-f]+/);
  const island = await pageOf(port, "/index.html");
  mkdirSync(SHOTS, { recursive: true });
  await x("import", "-window", "root", join(SHOTS, "run-script-island.png"));

  // The web chat opened (an outside page: no network here, so an error
  // page) and closed with its close button's request.
  assert.deepEqual(await island.evaluate(bridgeCall("call", "open_web_chat", JSON.stringify({ provider: "claude" }))),
    { ok: true, text: "null" });
  const webchat = await waitFor(async () => {
    const { stdout } = await x("xdotool", "search", "--onlyvisible", "--name", "^Claude — Orvane$").catch(() => ({ stdout: "" }));
    return stdout.trim();
  }, { what: "the web chat window" });
  // Its page has tried to load (no network here: an error page).
  const chat = await pageOf(port, "claude.ai/new");
  await x("import", "-window", "root", join(SHOTS, "run-script-webchat.png"));
  // The manager's frame and close button around the web chat.
  assert.match((await x("xwininfo", "-tree", "-id", webchat)).stdout, /Parent window id: 0x[0-9a-f]+ \(has no name\)/);
  assert.deepEqual(await control("close webchat"), { closed: true });
  await waitFor(async () => !(await x("xdotool", "search", "--onlyvisible", "--name", "^Claude — Orvane$")
    .then(({ stdout }) => stdout.trim(), () => "")), { what: "the web chat hidden" });
  chat.close();

  // A second run.sh: one line, no display of its own.
  const second = startRunScript();
  assert.equal(await second.exit, 0, second.output());
  assert.equal(second.output(), "Orvane is already running: this start handed over to it.\n");
  assert.equal(folders().length, 1, `folders: ${folders()}`);

  // The tray's quit: the program ends, and run.sh with it, in silence.
  island.close();
  await control("click quit").catch(() => {});
  assert.equal(await first.exit, 0, first.output());
  // The engine's line for the remote debugging this test asked for.
  const shown = first.output().replace(/\n?DevTools listening on ws:\S+\n/, "");
  assert.match(shown, OWN_LINES, `the terminal showed more than run.sh's lines:\n${shown}`);
  assert.deepEqual(folders(), []);
  await waitFor(() => leftOver(first.child.pid).length === 0, {
    timeout: 10000,
    what: `no process left: ${leftOver(first.child.pid).join("; ")}`,
  });

  // Ctrl+C.
  const third = startRunScript();
  await waitFor(() => OWN_LINES.test(third.output()), { timeout: 60000, what: "run.sh's lines" });
  await waitFor(() => control("menu"), { timeout: 30000, what: "the program running" });
  third.ctrlC();
  await third.exit;
  assert.deepEqual(folders(), [], "run.sh left its folder behind");
  await waitFor(() => leftOver(third.child.pid).length === 0, {
    timeout: 10000,
    what: `no process left after Ctrl+C: ${leftOver(third.child.pid).join("; ")}`,
  });
});
