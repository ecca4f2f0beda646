// End-to-end harness: runs the built program as a user would, on a virtual
// display, and talks to its pages over Chromium's remote-debugging protocol.
//
//   import { startSession, waitFor } from "./harness.mjs";
//   const session = await startSession();          // Xvfb, D-Bus, unlocked gnome-keyring, temp data folders
//   await startSession({ secrets: "stalled" });    // a Secret Service that never answers ("none": no bus)
//   const app = await session.launch();            // the program (ORVANE_PROGRAM), remote debugging on
//   const island = await app.page("/index.html");  // a CDP connection to one page
//   await island.evaluate("document.title");       // runs in the page, awaits promises, returns the value
//   await session.x("xwininfo", "-root", "-tree"); // X tools on the session's display
//   const shot = await session.grab("name", id);   // build/e2e-shots/name.png of what X shows; shot.at(x, y)
//   await startSession({ weston: true });          // weston's XWayland in place of Xvfb; session.westonShot(name)
//   await startSession({ sway: true });            // sway's XWayland; session.input("click", "1") and
//                                                  // session.swayShot(name) on the display sway runs in
//   const xev = session.start("xev");              // a long-running X client; xev.output() so far
//   const problems = await island.watchProblems(); // console errors and uncaught exceptions from now on
//   await island.evaluate(bridgeCall("call", "boot", "{}"));     // {ok, text} of one raw bridge call
//   await island.evaluate(recordEvents(["cursor"]));             // window.__events.cursor: raw payloads
//   await island.evaluate(recordCommands(["set_collapsed"]));    // window.__commands: [name, args] sent
//   await island.screenshot("island-pill");        // build/e2e-shots/island-pill.png
//   app.log();                                     // the program's orvane.log
//   await session.runToExit({ args: ["--tray", "quit"] }); // {code, signal, output, stderr} of a start that ends by itself
//   await session.launch({ program: "/prefix/bin/orvane" }); // another program than ORVANE_PROGRAM (also runToExit)
//   await app.control("menu");                     // the test-build control socket (tray menu)
//   session.instanceSocket                         // where the running instance listens
//   await session.close();                         // stops everything and removes the folders
//
// Run with `node --experimental-websocket --test tests/e2e/<file>.e2e.mjs`
// (Node 20 has WebSocket behind that flag); ORVANE_PROGRAM names the program.
import { spawn, execFile } from "node:child_process";
import {
  chownSync,
  closeSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer, createConnection } from "node:net";
import { tmpdir, userInfo } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);

// Pictures of the states the tests reach; not committed.
const SHOTS = fileURLToPath(new URL("../../build/e2e-shots/", import.meta.url));

/** Polls the condition until it gives a truthy value, or fails after the deadline. */
export async function waitFor(condition, { timeout = 20000, interval = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await condition();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${last ? `: ${last.message ?? last}` : ""}`);
    }
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function readLine(stream) {
  return new Promise((resolve, reject) => {
    let text = "";
    stream.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    stream.once("error", reject);
    stream.once("end", () => reject(new Error(`stream ended before a line: ${text}`)));
  });
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once("exit", (code) => resolve(code)));
}

// Stops the child and everything it started (the browser's helper processes
// run in its process group and may outlive it).
async function stopGroup(child) {
  if (!child) return;
  const signal = (name) => {
    try {
      process.kill(-child.pid, name);
    } catch {}
  };
  if (child.exitCode === null && child.signalCode === null) {
    const done = exited(child);
    signal("SIGTERM");
    const timer = setTimeout(() => signal("SIGKILL"), 5000);
    await done;
    clearTimeout(timer);
  }
  signal("SIGKILL");
  child.stdout?.destroy();
  child.stderr?.destroy();
  for (const stream of child.stdio ?? []) stream?.destroy?.();
}

/** A page expression: one call on the page's raw bridge object, giving the reply as {ok, text}. */
export function bridgeCall(method, ...args) {
  return `(async () => {
    const bridge = await window.orvaneShell;
    const id = 1000000 + Math.floor(Math.random() * 1000000);
    return await new Promise((resolve) => {
      bridge.replied.connect((replyId, ok, text) => { if (replyId === id) resolve({ ok, text }); });
      bridge.${method}(id, ...${JSON.stringify(args)});
    });
  })()`;
}

/** A page expression: records the raw payloads of the named events in window.__events[name]. */
export function recordEvents(names) {
  return `(async () => {
    window.__events ??= {};
    const names = ${JSON.stringify(names)}.filter((name) => !window.__events[name]);
    for (const name of names) window.__events[name] = [];
    const bridge = await window.orvaneShell;
    bridge.event.connect((name, payload) => { if (names.includes(name)) window.__events[name].push(payload); });
  })()`;
}

/**
 * A page expression: records the commands of those names that the page sends
 * from now on, as [name, parsed arguments] in window.__commands.
 */
export function recordCommands(names) {
  return `(async () => {
    window.__commands ??= [];
    const bridge = await window.orvaneShell;
    const call = bridge.call;
    const names = ${JSON.stringify(names)};
    bridge.call = function (id, command, argsJson) {
      if (names.includes(command)) window.__commands.push([command, JSON.parse(argsJson)]);
      return call.apply(this, arguments);
    };
  })()`;
}

/** One page over the DevTools protocol. */
export class PageConnection {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.addEventListener("message", (message) => {
      const data = JSON.parse(message.data);
      if (data.method) {
        for (const listener of this.listeners.get(data.method) ?? []) listener(data.params);
        return;
      }
      const call = this.pending.get(data.id);
      if (!call) return;
      this.pending.delete(data.id);
      if (data.error) call.reject(new Error(data.error.message));
      else call.resolve(data.result);
    });
  }

  static async open(url) {
    const socket = new WebSocket(url);
    await new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve, { once: true });
      socket.addEventListener("error", () => reject(new Error(`cannot reach ${url}`)), { once: true });
    });
    return new PageConnection(socket);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  /** Calls the listener with the parameters of every protocol event of that name. */
  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }

  /**
   * Records, from now on, the page's console errors, uncaught exceptions and
   * error log entries (failed loads among them); gives the list it fills.
   */
  async watchProblems() {
    const problems = [];
    const text = (arg) => arg.value ?? arg.description ?? arg.type;
    this.on("Runtime.consoleAPICalled", (p) => {
      if (p.type === "error" || p.type === "assert") problems.push(`console.${p.type}: ${p.args.map(text).join(" ")}`);
    });
    this.on("Runtime.exceptionThrown", (p) => {
      const details = p.exceptionDetails;
      problems.push(`uncaught: ${details.exception?.description ?? details.text} (${details.url ?? ""})`);
    });
    this.on("Log.entryAdded", ({ entry }) => {
      if (entry.level === "error") problems.push(`log ${entry.source}: ${entry.text} ${entry.url ?? ""}`);
    });
    await this.send("Runtime.enable");
    await this.send("Log.enable");
    return problems;
  }

  /** Reloads the page and waits until the new document has loaded. */
  async reload({ timeout = 20000 } = {}) {
    await this.evaluate("window.__beforeReload = true");
    await this.send("Page.reload", { ignoreCache: true });
    await waitFor(() => this.evaluate("!window.__beforeReload && document.readyState === 'complete'"), {
      timeout,
      what: "the page reloaded",
    });
  }

  /** Saves a PNG of the page as build/e2e-shots/<name>.png. */
  async screenshot(name) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, `${name}.png`), Buffer.from(data, "base64"));
  }

  /** Evaluates the expression in the page, awaiting a promise; gives its value. */
  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      const detail = result.exceptionDetails.exception?.value ?? result.exceptionDetails.exception?.description;
      throw new Error(`page threw: ${detail ?? result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  close() {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.close();
  }
}

class RunningProgram {
  constructor(session, child, port) {
    this.session = session;
    this.child = child;
    this.port = port;
    this.output = "";
    this.connections = [];
    child.stdout.on("data", (chunk) => (this.output += chunk));
    child.stderr.on("data", (chunk) => (this.output += chunk));
    this.exit = exited(child);
  }

  async targets() {
    const response = await fetch(`http://127.0.0.1:${this.port}/json/list`);
    return response.json();
  }

  /** Connects to the first page whose address ends with the text. */
  async page(ending, { timeout = 30000 } = {}) {
    const target = await waitFor(
      async () => (await this.targets()).find((t) => t.type === "page" && t.url.endsWith(ending)),
      { timeout, what: `the page ${ending}` },
    );
    const connection = await PageConnection.open(target.webSocketDebuggerUrl);
    this.connections.push(connection);
    // The target shows its address from the navigation's start, while the
    // initial empty document (complete, without the bridge) may still be there.
    const loaded = `location.href.endsWith(${JSON.stringify(ending)}) && document.readyState === 'complete'`;
    await waitFor(() => connection.evaluate(loaded), { timeout, what: `${ending} loaded` });
    return connection;
  }

  log() {
    const file = join(this.session.folders.local, "Orvane", "orvane.log");
    return existsSync(file) ? readFileSync(file, "utf8") : "";
  }

  /** One request on the test-build control socket; gives the parsed answer. */
  control(request) {
    return new Promise((resolve, reject) => {
      const socket = createConnection(this.session.controlPath);
      socket.setEncoding("utf8");
      readLine(socket).then((line) => {
        socket.end();
        resolve(JSON.parse(line));
      }, reject);
      socket.once("error", reject);
      socket.write(`${request}\n`);
    });
  }

  async stop() {
    for (const connection of this.connections) connection.close();
    await stopGroup(this.child);
  }
}

/** The pixels of a picture: { width, height, at(x, y) } with at() giving [r, g, b]. */
async function pixelsOf(file, what) {
  const { stdout } = await run("convert", [file, "ppm:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  // P6, width, height and the largest value, each followed by one blank.
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(stdout.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error(`not a PPM picture of ${what}`);
  const [head, width, height] = [header[0].length, Number(header[1]), Number(header[2])];
  const at = (x, y) => [...stdout.subarray(head + (y * width + x) * 3, head + (y * width + x) * 3 + 3)];
  return { width, height, at };
}

class Session {
  constructor(root) {
    this.root = root;
    this.folders = {
      roaming: join(root, "roaming"),
      local: join(root, "local"),
      home: join(root, "home"),
    };
    this.controlPath = join(root, "control.sock");
    // The program's single-instance claim looks for the user's folders under
    // this stand-in for the system's root (ORVANE_TEST_USER_ROOT).
    this.userRoot = join(root, "user");
    this.instanceFolder = join(this.userRoot, "run", "user", String(process.getuid()));
    this.instanceSocket = join(this.instanceFolder, "com.orvane.desktop.sock");
    this.processes = [];
    this.programs = [];
    this.ownFolders = [];
    this.env = {};
  }

  async startDisplay() {
    const xvfb = spawn(
      "Xvfb",
      ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "ignore", "pipe", "pipe"], detached: true },
    );
    this.processes.push(xvfb);
    xvfb.stdio[3].setEncoding("utf8");
    const number = await readLine(xvfb.stdio[3]);
    this.env.DISPLAY = `:${number}`;
  }

  /**
   * Weston on its headless back end (drawn by the CPU, so that it can be
   * photographed) with XWayland, in place of Xvfb; no panel of its own.
   */
  async startWeston() {
    const config = join(this.root, "weston.ini");
    writeFileSync(config, "[core]\nidle-time=0\n[shell]\npanel-position=none\n");
    const log = join(this.root, "weston.log");
    this.env.WAYLAND_DISPLAY = "orvane-wayland";
    const weston = spawn(
      "weston",
      ["--backend=headless-backend.so", "--use-pixman", "--xwayland", "--debug", "--width=1920",
        "--height=1080", `--socket=${this.env.WAYLAND_DISPLAY}`, `--config=${config}`, `--log=${log}`],
      { env: { PATH: process.env.PATH, XDG_RUNTIME_DIR: join(this.root, "run") }, stdio: "ignore", detached: true },
    );
    this.processes.push(weston);
    const number = await waitFor(() => {
      if (weston.exitCode !== null) throw new Error(`weston ended: ${readFileSync(log, "utf8")}`);
      return existsSync(log) && /xserver listening on display :(\d+)/.exec(readFileSync(log, "utf8"))?.[1];
    }, { what: "weston's X display" });
    this.env.DISPLAY = `:${number}`;
  }

  /**
   * Sway with XWayland, in place of Xvfb. Sway runs in a virtual display of
   * its own through its X11 back end, so that the pointer and keyboard of
   * that display are sway's input devices: xdotool there (input()) is what a
   * user does, and the display shows what sway draws (swayShot()). Sway
   * refuses to run as root: then it runs as an unprivileged user of its own,
   * made when missing, which lets this user onto its XWayland display.
   */
  async startSway() {
    await this.startDisplay();
    this.inputDisplay = this.env.DISPLAY;
    const user = process.getuid() === 0 ? await compositorUser() : null;
    // A folder that user can reach (the session's own is this user's alone).
    const folder = mkdtempSync(join(tmpdir(), "orvane-sway-"));
    this.ownFolders.push(folder);
    const runtime = join(folder, "run");
    mkdirSync(runtime, { mode: 0o700 });
    this.swayRuntime = runtime;
    const names = join(runtime, "displays");
    const config = join(folder, "config");
    writeFileSync(
      config,
      `output X11-1 resolution 1920x1080 position 0 0\nxwayland force\n` +
        `exec sh -c 'echo "$DISPLAY $WAYLAND_DISPLAY" > ${names}'\n`,
    );
    const log = join(folder, "sway.log");
    const env = {
      PATH: process.env.PATH,
      XDG_RUNTIME_DIR: runtime,
      DISPLAY: this.inputDisplay,
      WLR_BACKENDS: "x11",
      WLR_RENDERER: "pixman",
      WLR_X11_OUTPUTS: "1",
    };
    let command = ["sway", "-c", config];
    if (user) {
      for (const path of [folder, runtime]) chownSync(path, user.uid, user.gid);
      await run("xhost", [`+si:localuser:${user.name}`], { env: this.environment() });
      const assignments = Object.entries(env).map(([name, value]) => `${name}=${value}`);
      command = ["runuser", "-u", user.name, "--", "env", ...assignments, ...command];
    }
    const output = openSync(log, "w");
    const sway = spawn(command[0], command.slice(1), { env, stdio: ["ignore", output, output], detached: true });
    closeSync(output);
    this.processes.push(sway);
    const [display, wayland] = await waitFor(() => {
      if (sway.exitCode !== null) throw new Error(`sway ended: ${readFileSync(log, "utf8")}`);
      return existsSync(names) && readFileSync(names, "utf8").trim().split(" ").length === 2
        ? readFileSync(names, "utf8").trim().split(" ")
        : null;
    }, { what: "sway's X display" });
    this.env.DISPLAY = display;
    this.env.WAYLAND_DISPLAY = join(runtime, wayland);
    if (user) {
      await run("runuser", ["-u", user.name, "--", "env", `DISPLAY=${display}`, "xhost",
        `+si:localuser:${userInfo().username}`]);
    }
  }

  /** swaymsg on the running sway; gives its output. */
  async swaymsg(...args) {
    const socket = readdirSync(this.swayRuntime).find((name) => name.startsWith("sway-ipc."));
    const { stdout } = await run("swaymsg", ["-s", join(this.swayRuntime, socket), ...args]);
    return stdout;
  }

  /** xdotool on the display sway takes its input from: what a user does. */
  async input(...args) {
    const { stdout } = await run("xdotool", args, { env: this.environment({ DISPLAY: this.inputDisplay }) });
    return stdout;
  }

  /** What sway shows, saved and read as grab() does. */
  async swayShot(name) {
    mkdirSync(SHOTS, { recursive: true });
    const file = join(SHOTS, `${name}.png`);
    await run("import", ["-window", "root", file], { env: this.environment({ DISPLAY: this.inputDisplay }) });
    return pixelsOf(file, "sway's output");
  }

  async startBus(secrets) {
    if (secrets === "none") return;
    const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "ignore"],
      detached: true,
    });
    this.processes.push(bus);
    bus.stdout.setEncoding("utf8");
    this.env.DBUS_SESSION_BUS_ADDRESS = await readLine(bus.stdout);
    if (secrets === "stalled") {
      const standIn = process.env.ORVANE_STALLED_SECRETS;
      if (!standIn) throw new Error("ORVANE_STALLED_SECRETS is not set");
      const child = spawn(standIn, [], { env: this.environment(), stdio: ["ignore", "pipe", "pipe"], detached: true });
      this.processes.push(child);
      child.stdout.setEncoding("utf8");
      const line = await readLine(child.stdout);
      if (line !== "ready") throw new Error(`the stalled Secret Service did not start: ${line}`);
      return;
    }
    const keyring = await new Promise((resolve, reject) => {
      const child = execFile(
        "gnome-keyring-daemon",
        ["--unlock", "--components=secrets", "--daemonize"],
        { env: this.environment() },
        (error, stdout) => (error ? reject(error) : resolve(stdout)),
      );
      child.stdin.end("orvane-test");
    });
    const pid = /GNOME_KEYRING_PID=(\d+)/.exec(keyring)?.[1];
    if (pid) this.keyringPid = Number(pid);
    // The daemon may return before it owns the Secret Service name.
    await waitFor(
      async () => {
        const { stdout } = await run(
          "dbus-send",
          ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
          { env: this.environment() },
        );
        return stdout.includes("boolean true");
      },
      { timeout: 5000, interval: 50, what: "the keyring on the session bus" },
    );
  }

  environment(extra = {}) {
    // ORVANE_TEST_RUN marks every process of a run of the suite (scripts/test.sh).
    const keep = ["PATH", "LANG", "USER", "LOGNAME", "SHELL", "TERM", "ORVANE_TEST_RUN"];
    const base = Object.fromEntries(keep.filter((k) => process.env[k]).map((k) => [k, process.env[k]]));
    return {
      ...base,
      APPDATA: this.folders.roaming,
      LOCALAPPDATA: this.folders.local,
      USERPROFILE: this.folders.home,
      HOME: this.folders.home,
      TMPDIR: join(this.root, "tmp"),
      XDG_RUNTIME_DIR: join(this.root, "run"),
      XDG_CONFIG_HOME: join(this.root, "config"),
      XDG_DATA_HOME: join(this.root, "data"),
      XDG_CACHE_HOME: join(this.root, "cache"),
      ORVANE_TEST_CONTROL: this.controlPath,
      ORVANE_TEST_USER_ROOT: this.userRoot,
      ...this.env,
      ...extra,
    };
  }

  /** Starts the program (ORVANE_PROGRAM unless told); resolves once its debugging endpoint answers. */
  async launch({ env = {}, args = [], program = process.env.ORVANE_PROGRAM } = {}) {
    const port = await freePort();
    if (!program) throw new Error("ORVANE_PROGRAM is not set");
    const child = spawn(program, args, {
      env: this.environment({ QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...env }),
      stdio: ["ignore", "pipe", "pipe"],
      detached: true,
    });
    const running = new RunningProgram(this, child, port);
    this.programs.push(running);
    await waitFor(
      async () => {
        if (child.exitCode !== null) throw new Error(`the program ended early: ${running.output}`);
        return (await running.targets()).length > 0;
      },
      { timeout: 30000, what: "the program's debugging endpoint" },
    );
    return running;
  }

  /**
   * Starts the program (ORVANE_PROGRAM unless told) and waits for it to end by
   * itself; gives its exit code (null after a signal), the signal and its output.
   */
  async runToExit({ timeout = 30000, env = {}, args = [], program = process.env.ORVANE_PROGRAM } = {}) {
    const child = spawn(program, args, {
      env: this.environment({ QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${await freePort()}`, ...env }),
      stdio: ["ignore", "pipe", "pipe"],
      detached: true,
    });
    let output = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => {
      output += chunk;
      stderr += chunk;
    });
    const timer = setTimeout(() => stopGroup(child), timeout);
    const code = await exited(child);
    clearTimeout(timer);
    return { code, signal: child.signalCode, output, stderr };
  }

  /** Starts a long-running X client on the session's display; stopped with the session. */
  start(tool, ...args) {
    const child = spawn(tool, args, { env: this.environment(), stdio: ["ignore", "pipe", "pipe"], detached: true });
    this.processes.push(child);
    let output = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", () => {});
    child.output = () => output;
    return child;
  }

  /**
   * Saves what the X server shows of the window (an id, or "root") as
   * build/e2e-shots/<name>.png; gives its pixels: { width, height, at(x, y) }
   * with at() giving [r, g, b].
   */
  async grab(name, window = "root") {
    mkdirSync(SHOTS, { recursive: true });
    const file = join(SHOTS, `${name}.png`);
    await run("import", ["-window", window, file], { env: this.environment() });
    return pixelsOf(file, window);
  }

  /**
   * What weston shows (XWayland's root holds no picture of it), saved and
   * read as grab() does.
   */
  async westonShot(name) {
    const folder = mkdtempSync(join(this.root, "shot-"));
    await run("weston-screenshooter", [], { env: this.environment(), cwd: folder });
    const [taken] = readdirSync(folder);
    mkdirSync(SHOTS, { recursive: true });
    const file = join(SHOTS, `${name}.png`);
    renameSync(join(folder, taken), file);
    return pixelsOf(file, "weston's output");
  }

  /** Runs an X tool on the session's display; gives its output. */
  async x(tool, ...args) {
    const { stdout } = await run(tool, args, { env: this.environment() });
    return stdout;
  }

  async close() {
    for (const program of this.programs) await program.stop();
    if (this.keyringPid) {
      try {
        process.kill(this.keyringPid, "SIGTERM");
      } catch {}
    }
    for (const child of this.processes.reverse()) await stopGroup(child);
    this.endAutolaunchedBuses();
    for (const folder of this.ownFolders) rmSync(folder, { recursive: true, force: true });
    rmSync(this.root, { recursive: true, force: true });
  }

  /**
   * Without a session bus, D-Bus's autolaunch (libdbus, for Qt's tray) starts
   * one on the display and notes it under $HOME/.dbus/session-bus; its
   * keeper dies with the program's group, so the bus would outlive the
   * session.
   */
  endAutolaunchedBuses() {
    const folder = join(this.folders.home, ".dbus", "session-bus");
    if (!existsSync(folder)) return;
    for (const name of readdirSync(folder)) {
      const pid = Number(/^DBUS_SESSION_BUS_PID=(\d+)/m.exec(readFileSync(join(folder, name), "utf8"))?.[1]);
      if (!pid) continue;
      try {
        const environment = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
        if (environment.includes(`HOME=${this.folders.home}`)) process.kill(pid, "SIGTERM");
      } catch {}
    }
  }
}

// The unprivileged user a compositor that refuses root runs as: made once,
// without a home or a login shell.
async function compositorUser() {
  const name = "orvane-compositor";
  const id = async (flag) => Number((await run("id", [flag, name])).stdout.trim());
  try {
    return { name, uid: await id("-u"), gid: await id("-g") };
  } catch {
    await run("useradd", ["--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name]).catch(() => {});
    return { name, uid: await id("-u"), gid: await id("-g") };
  }
}

/**
 * A fresh display (Xvfb, or with { weston: true } weston's XWayland, with
 * { sway: true } sway's), D-Bus
 * session, keyring and set of data folders. With secrets "stalled" the Secret
 * Service is a stand-in that never answers; with "none" there is no session
 * bus at all.
 */
export async function startSession({ weston = false, sway = false, secrets = "keyring" } = {}) {
  const root = mkdtempSync(join(tmpdir(), "orvane-e2e-"));
  const session = new Session(root);
  for (const folder of ["roaming", "local", "home", "tmp", "run", "config", "data", "cache"]) {
    mkdirSync(join(root, folder), { recursive: true, mode: 0o700 });
  }
  mkdirSync(session.instanceFolder, { recursive: true, mode: 0o700 });
  mkdirSync(join(session.userRoot, "home"), { mode: 0o700 });
  try {
    await (weston ? session.startWeston() : sway ? session.startSway() : session.startDisplay());
    await session.startBus(secrets);
  } catch (error) {
    await session.close();
    throw error;
  }
  return session;
}
