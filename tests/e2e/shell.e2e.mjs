// The desktop shell end to end: one program under Xvfb, its windows seen
// through the X server, its pages through the debugging protocol.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmodSync, existsSync, chownSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import { delimiter, dirname, join } from "node:path";
import { createServer } from "node:http";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { bridgeCall, recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
let app;
let island;

before(async () => {
  session = await startSession();
  app = await session.launch();
  island = await app.page("/index.html");
});

after(async () => {
  await session?.close();
});

function existsOnPath(tool) {
  return (process.env.PATH ?? "").split(delimiter).some((folder) => existsSync(join(folder, tool)));
}

async function visibleWindows(name) {
  try {
    const out = await session.x("xdotool", "search", "--onlyvisible", "--name", name);
    const ids = out.split("\n").filter(Boolean);
    return ids.length ? ids : null;
  } catch {
    return null;
  }
}

test("the island window: a frameless, transparent panel at the top centre, on top, off the taskbar, unfocused", async () => {
  const [id] = await waitFor(async () => {
    const ids = await visibleWindows("^Orvane$");
    for (const candidate of ids) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", candidate))) return [candidate];
    }
    return null;
  }, { what: "the island window placed at 720 x 320" });
  const info = await session.x("xwininfo", "-id", id);
  assert.match(info, /Absolute upper-left X:\s+600\b/);
  assert.match(info, /Absolute upper-left Y:\s+0\b/);
  assert.match(info, /Depth: 32/, "an ARGB visual, so the page's transparency shows");
  const props = await session.x("xprop", "-id", id);
  assert.match(props, /WM_NAME\(\w+\) = "Orvane"/);
  assert.match(props, /_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_ABOVE/);
  assert.match(props, /_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_SKIP_TASKBAR/);
  assert.match(props, /_NET_WM_WINDOW_TYPE\(ATOM\) = _NET_WM_WINDOW_TYPE_UTILITY/);
  assert.match(props, /Client accepts input or input focus: False/);
  // Motif hints: decorations field (third value) 0, no frame.
  assert.match(props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x[0-9a-f]+, 0x[0-9a-f]+, 0x0\b/);
  // Not resizable: minimum and maximum size are the same.
  assert.match(props, /program specified minimum size: 720 by 320[\s\S]*program specified maximum size: 720 by 320/);
  assert.equal(await island.evaluate("getComputedStyle(document.body).backgroundColor"), "rgba(0, 0, 0, 0)");
});

// The policy the pages and the back end share.
const sharedWithPages = JSON.parse(
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "data", "shared-with-pages.json"), "utf8"),
);

test("the content security policy: the page's own script runs, no inline script and no outside address; inline styles and data: images allowed", async () => {
  let outsideRequests = 0;
  const server = createServer((request, response) => {
    outsideRequests += 1;
    response.setHeader("access-control-allow-origin", "*");
    response.end("outside");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const outside = `http://127.0.0.1:${server.address().port}`;
  let result;
  try {
    result = await island.evaluate(`(async () => {
      const first = document.head.firstElementChild;
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.body.append(script);
      const styled = document.createElement("div");
      styled.setAttribute("style", "color: rgb(1, 2, 3)");
      document.body.append(styled);
      const imageWidth = (src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image.naturalWidth);
        image.onerror = () => resolve(-1);
        image.src = src;
      });
      const dataImage = await imageWidth("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
      const outsideImage = await imageWidth(${JSON.stringify(outside + "/mark.png")});
      const outsideFetch = await fetch(${JSON.stringify(outside + "/data")}).then(() => "answered", () => "refused");
      await new Promise((resolve) => setTimeout(resolve, 50));
      return {
        meta: first.tagName + " " + first.getAttribute("http-equiv") + " " + first.getAttribute("content"),
        ownScriptRan: document.getElementById("island") !== null,
        inlineRan: window.__inlineRan === true,
        color: getComputedStyle(styled).color,
        dataImage,
        outsideImage,
        outsideFetch,
        violations,
      };
    })()`);
  } finally {
    server.close();
  }
  assert.equal(result.meta, "META Content-Security-Policy " + sharedWithPages.contentSecurityPolicy);
  assert.equal(result.ownScriptRan, true, "the page's own module built the island");
  assert.equal(result.inlineRan, false);
  assert.ok(result.violations.includes("script-src-elem") || result.violations.includes("script-src"));
  assert.equal(result.outsideImage, -1);
  assert.equal(result.outsideFetch, "refused");
  assert.ok(result.violations.includes("img-src"), result.violations.join(", "));
  assert.ok(result.violations.includes("connect-src"), result.violations.join(", "));
  assert.equal(outsideRequests, 0, "nothing left the page for the outside address");
  assert.equal(result.color, "rgb(1, 2, 3)");
  assert.equal(result.dataImage, 1);
});

test("the page bridge: commands reach the handler, the capability rule holds, pages stay home", async () => {
  // The setup window shows at a first start.
  const settings = await app.page("/setup.html");
  assert.deepEqual(await settings.evaluate(bridgeCall("call", "nope", "{}")), {
    ok: false,
    text: "Command nope not found",
  });
  const boot = await island.evaluate(bridgeCall("call", "boot", "{}"));
  assert.equal(boot.ok, true);
  assert.equal(JSON.parse(boot.text).version, "1.0.2");
  // The file-open dialog is the island's alone.
  assert.deepEqual(await settings.evaluate(bridgeCall("openFileDialog", "{}")), {
    ok: false,
    text: "not allowed for this window",
  });

  // An outside site: the web-chat window shows it without any bridge; an
  // application window refuses to go there.
  const server = createServer((request, response) => {
    response.setHeader("content-type", "text/html");
    response.end("<!doctype html><title>outside</title><p>outside</p>");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const outside = `http://127.0.0.1:${server.address().port}/chat`;
  try {
    assert.deepEqual(await app.control("show webchat"), { shown: true });
    const webchat = await app.page("about:blank");
    await webchat.send("Page.navigate", { url: outside });
    await waitFor(() => webchat.evaluate("location.href === " + JSON.stringify(outside) + " && document.readyState === 'complete'"), {
      what: "the web chat showing the outside page",
    });
    assert.deepEqual(
      await webchat.evaluate("[typeof window.orvaneShell, typeof window.qt, typeof window.QWebChannel]"),
      ["undefined", "undefined", "undefined"],
    );

    await settings.send("Page.navigate", { url: outside });
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await settings.evaluate("location.href"), "orvane://app/setup.html");
    assert.deepEqual(await app.control("close webchat"), { closed: true });
  } finally {
    server.closeAllConnections();
    server.close();
  }
});

test("the tray menu, and a hidden window coming back on Settings…", async () => {
  const menu = await app.control("menu");
  const expected = [
    "Open Orvane", "-", "AI 연결 설정…", "Settings…", "Orvane 후원하기…", "Pause", "-", "Quit",
  ];
  assert.deepEqual(menu.menu, expected);
  assert.deepEqual(
    menu.model.map((entry) => entry.id ?? "-"),
    ["open", "-", "setup", "settings", "donate", "pause", "-", "quit"],
  );
  assert.match(app.log(), /--- Orvane 1\.0\.2 started ---/);

  // A window never shown has loaded no page.
  const pages = (await app.targets()).map((target) => target.url);
  assert.ok(!pages.some((url) => url.endsWith("/settings.html")), pages.join(" "));
  assert.equal(await visibleWindows("^Settings"), null);
  assert.deepEqual(await app.control("click settings"), { clicked: true });
  const [id] = await waitFor(() => visibleWindows("^Settings"), { what: "the settings window shown" });
  const info = await session.x("xwininfo", "-id", id);
  assert.match(info, /Width: 560\s+Height: 680/);
  assert.match(info, /Absolute upper-left X:\s+680\b/, "centred");
  assert.match(await session.x("xprop", "-id", id, "_NET_WM_NAME"), /"Settings — Orvane"/);

  // Closed, it is only hidden; shown again, its page kept its state.
  const settings = await app.page("/settings.html");
  await settings.evaluate("window.__kept = 'still here'");
  assert.deepEqual(await app.control("close settings"), { closed: true });
  await waitFor(async () => (await visibleWindows("^Settings")) === null, { what: "the settings window hidden" });
  assert.deepEqual(await app.control("click settings"), { clicked: true });
  await waitFor(() => visibleWindows("^Settings"), { what: "the settings window shown again" });
  assert.equal(await settings.evaluate("window.__kept"), "still here");
});

test("a second start hands over to the running one and ends with 0", async () => {
  await island.evaluate(`(async () => {
    window.__trays = [];
    const bridge = await window.orvaneShell;
    bridge.event.connect((name, payload) => { if (name === "tray") window.__trays.push(JSON.parse(payload)); });
  })()`);
  const before = (await app.targets()).length;
  const second = await session.runToExit();
  assert.equal(second.code, 0, second.output);
  await waitFor(() => island.evaluate("window.__trays.includes('open')"), { what: "tray open at the island" });
  // The island page's own listener, through its bridge module, opens the panel.
  await waitFor(() => island.evaluate("document.getElementById('content').classList.contains('on')"), {
    what: "the island opened by the page",
  });
  assert.equal((await app.targets()).length, before);
});

// The claim comes from the user, not the environment: a start without a
// runtime folder in its environment, one with another folder of the same
// user there and another home, and one whose temporary folder holds the old
// fallback folder as another user made it all meet the running island.
test("starts in other environments of the same user hand over to the one island", async (t) => {
  const trays = () => island.evaluate("window.__trays.filter((id) => id === 'open').length");
  const other = mkdtempSync(join(session.root, "other-"));
  chmodSync(other, 0o700);
  const starts = [
    ["no XDG_RUNTIME_DIR", { XDG_RUNTIME_DIR: undefined }],
    ["another runtime folder and home", { XDG_RUNTIME_DIR: other, HOME: other }],
  ];
  if (process.getuid?.() === 0) {
    const shared = mkdtempSync(join(tmpdir(), "orvane-shared-"));
    chmodSync(shared, 0o1777);
    const fallback = join(shared, `orvane-${process.getuid()}`);
    mkdirSync(fallback, { mode: 0o700 });
    chownSync(fallback, 65534, 65534);
    starts.push(["the old fallback folder made by another user", { TMPDIR: shared, XDG_RUNTIME_DIR: undefined }]);
    t.after(() => rmSync(shared, { recursive: true, force: true }));
  } else {
    t.diagnostic("the old fallback folder of another user needs root to make; that start is left out");
  }
  for (const [what, env] of starts) {
    const before = await trays();
    const start = await session.runToExit({ env });
    assert.equal(start.code, 0, `${what}: ${start.output}`);
    await waitFor(async () => (await trays()) === before + 1, { what: `the island opened by the start with ${what}` });
  }
  assert.equal((await visibleWindows("^Orvane$"))?.length, 1, "one island window");
  assert.doesNotMatch(app.log(), /single instance:/);
});

// Other programs of the same user can reach the instance socket: a flood of
// connections held open, a writer too slow to finish, a message without its
// end, an oversized one and a malformed one. The island hears of none of
// them, keeps answering, and a later start still acts once.
test("the instance socket stays bounded under held, slow and broken connections", async () => {
  const socketPath = session.instanceSocket;
  const pid = app.child.pid;
  const descriptors = () => readdirSync(`/proc/${pid}/fd`).length;
  const residentKiB = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
  await island.evaluate(recordEvents(["tray"]));
  await island.evaluate("window.__events.tray.length = 0");
  const trays = () => island.evaluate("window.__events.tray.map((payload) => JSON.parse(payload))");
  const descriptorsBefore = descriptors();
  const memoryBefore = residentKiB();

  let closed = 0;
  const open = (onConnect) => {
    const socket = createConnection(socketPath);
    socket.on("error", () => {});
    socket.on("close", () => closed++);
    if (onConnect) socket.on("connect", () => onConnect(socket));
    return socket;
  };
  const connected = (socket) => new Promise((resolve) => socket.once("connect", resolve));
  // First the connections that get a place, then the flood.
  const message = '{"tray":"pause"}\n';
  let slowWritten = 0;
  const slow = open((socket) => {
    const timer = setInterval(() => {
      if (socket.destroyed || slowWritten === message.length) return clearInterval(timer);
      socket.write(message[slowWritten++]);
    }, 300);
  });
  const unfinished = open((socket) => socket.write('{"tray":"pause"}'));
  const oversized = open((socket) => socket.write('{"tray":"pause","args":["' + "x".repeat(70000)));
  const malformed = open((socket) => socket.write("not json\n"));
  const empty = open((socket) => socket.end());
  await Promise.all([slow, unfinished, oversized, malformed, empty].map(connected));
  const flood = Array.from({ length: 10000 }, () => open());
  const total = flood.length + 5;

  // All but a few are refused at once; the island answers meanwhile.
  await waitFor(() => closed >= total - 8, { timeout: 30000, what: "the flood refused" });
  const descriptorsHeld = descriptors();
  const boot = await island.evaluate(bridgeCall("call", "boot", "{}"));
  assert.equal(boot.ok, true);
  await waitFor(() => closed === total, { timeout: 30000, what: "every connection ended by the instance" });
  assert.ok(slowWritten < message.length, "the slow writer was cut off before it finished");
  assert.ok(descriptorsHeld <= descriptorsBefore + 10, `${descriptorsHeld} descriptors, ${descriptorsBefore} before`);
  assert.deepEqual(await trays(), [], "no event from a refused, cut or broken connection");

  // A later start acts once; so does an older start that ends its message
  // by disconnecting.
  const later = await session.runToExit({ args: ["--tray", "open"] });
  assert.equal(later.code, 0, later.output);
  await waitFor(async () => (await trays()).length === 1, { what: "the later start's open" });
  await connected(open((socket) => socket.end('{"tray":"open"}')));
  await waitFor(async () => (await trays()).length === 2, { what: "the older start's open" });
  assert.deepEqual(await trays(), ["open", "open"]);
  assert.ok(descriptors() <= descriptorsBefore + 2, `${descriptors()} descriptors, ${descriptorsBefore} before`);
  const grownMiB = (residentKiB() - memoryBefore) / 1024;
  assert.ok(grownMiB < 40, `the program grew by ${grownMiB.toFixed(1)} MiB`);
});

// The island's shape as the X server keeps it follows the reported
// rectangle, but only the part of it inside the window.
// (The page's JSON holds no infinity: 1e400 is refused as an overflow.)
test("out-of-range island rectangles: the window's shape stays inside it", async () => {
  const [id] = await waitFor(async () => {
    for (const candidate of (await visibleWindows("^Orvane$")) ?? []) {
      if (/Width: 720\s+Height: 320/.test(await session.x("xwininfo", "-id", candidate))) return [candidate];
    }
    return null;
  }, { what: "the expanded island window" });
  const extents = async () => {
    const info = await session.x("xwininfo", "-shape", "-id", id);
    const [, width, height, x, y] = /Window shape extents:\s+(\d+)x(\d+)([+-]-?\d+)([+-]-?\d+)/.exec(info).map(Number);
    return { x, y, width, height };
  };
  const cases = [
    ['{"x":40000,"y":0,"width":70000,"height":32}', { x: 0, y: 0, width: 0, height: 0 }],
    ['{"x":-100,"y":-5,"width":1000,"height":400}', { x: 0, y: 0, width: 720, height: 320 }],
    ['{"x":600,"y":0,"width":1e308,"height":1e308}', { x: 600, y: 0, width: 120, height: 320 }],
    ['{"x":-1e308,"y":0,"width":1e308,"height":32}', { x: 0, y: 0, width: 0, height: 0 }],
    ['{"x":268,"y":0,"width":184,"height":32}', { x: 268, y: 0, width: 184, height: 32 }],
  ];
  for (const [args, expected] of cases) {
    assert.deepEqual(await island.evaluate(bridgeCall("call", "set_island_rect", args)), { ok: true, text: "null" }, args);
    await waitFor(async () => JSON.stringify(await extents()) === JSON.stringify(expected), {
      timeout: 5000,
      what: `the shape of ${args}`,
    }).catch(() => {});
    assert.deepEqual(await extents(), expected, args);
  }
});

test("Quit ends the program with 0", async () => {
  assert.deepEqual(await app.control("click quit"), { clicked: true });
  let timer;
  const code = await Promise.race([
    app.exit,
    new Promise((resolve) => (timer = setTimeout(() => resolve("still running"), 15000))),
  ]);
  clearTimeout(timer);
  assert.equal(code, 0);
});

// A bad `--tray` is one bounded line with the id quoted and escaped, and
// nothing starts: no instance, no log, no window. The arguments pass through
// printf's %b, so that they can hold any byte.
test("`--tray` with a bad id: exit 2, one escaped line, nothing started", async () => {
  const program = process.env.ORVANE_PROGRAM;
  const run = (args) =>
    new Promise((resolve) => {
      const script = 'p=$0; a=(); for x in "$@"; do a+=("$(printf "%b" "$x")"); done; exec "$p" "${a[@]}"';
      execFile("bash", ["-c", script, program, ...args], { env: session.environment(), encoding: "buffer" },
        (error, stdout, stderr) => resolve({ code: error ? error.code : 0, stdout, stderr }));
    });
  const items = " (open, setup, settings, pause or quit)";
  const cases = [
    [["--tray", "fly"], 2, `unknown tray item: "fly"${items}`],
    [["--tray=fly"], 2, `unknown tray item: "fly"${items}`],
    [["--tray", "\\e]0;owned\\a\\e[2J"], 2, `unknown tray item: "\\x1b]0;owned\\x07\\x1b[2J"${items}`],
    [["--tray", "a\\rb\\nc"], 2, `unknown tray item: "a\\rb\\nc"${items}`],
    [["--tray", "\\xff\\xfe\\xc2\\x9b한"], 2, `unknown tray item: "\\xff\\xfe\\u009b한"${items}`],
    [["--tray", "a".repeat(100000)], 2, `unknown tray item: "${"a".repeat(32)}"…${items}`],
    [["--tray"], 2, "--tray needs a tray item: open, setup, settings, pause or quit"],
    [["--tray=quit"], 0, null],
  ];
  const logFile = join(session.folders.local, "Orvane", "orvane.log");
  const log = () => (existsSync(logFile) ? readFileSync(logFile, "utf8") : "");
  const socketPath = session.instanceSocket;
  const listening = () =>
    new Promise((resolve) => {
      const socket = createConnection(socketPath);
      socket.on("connect", () => resolve(true) || socket.destroy());
      socket.on("error", () => resolve(false));
    });
  const logBefore = log();
  for (const [args, code, line] of cases) {
    const what = JSON.stringify(args).slice(0, 80);
    const result = await run(args);
    assert.equal(result.code, code, what);
    assert.equal(result.stdout.length, 0, what);
    assert.equal(result.stderr.toString("utf8"), line === null ? "" : `orvane: ${line}\n`, what);
    assert.equal(await listening(), false, `${what}: no instance`);
  }
  assert.equal(log(), logBefore, "nothing logged");
  assert.equal(await visibleWindows("^Orvane$"), null, "no island");
});

test("a start after a crash takes over the socket the crashed one left", async () => {
  const crashed = await session.launch();
  await crashed.page("/index.html");
  process.kill(-crashed.child.pid, "SIGKILL");
  await crashed.exit;
  const leftover = readdirSync(session.instanceFolder).filter((name) => name === "com.orvane.desktop.sock");
  assert.equal(leftover.length, 1, "the crashed instance's socket is still there");

  const next = await session.launch();
  await next.page("/index.html");
  const second = await session.runToExit();
  assert.equal(second.code, 0, second.output);
  await next.stop();
});

test("two starts at the same moment: one runs, the other hands over and ends with 0", async () => {
  const [a, b] = await Promise.all([session.launch().catch(() => null), session.launch().catch(() => null)]);
  const running = [a, b].filter(Boolean);
  assert.equal(running.length, 1, "exactly one of the two starts runs");
  const ended = session.programs.slice(-2).find((program) => program !== running[0]);
  assert.equal(await ended.exit, 0, ended.output);
  await running[0].page("/index.html");
  assert.equal((await visibleWindows("^Orvane$"))?.length, 1, "one island window");
  await running[0].stop();
});

test("without an X display the start ends with the one fatal message and 101", async () => {
  const { code, output } = await session.runToExit({ env: { DISPLAY: "" } });
  assert.equal(code, 101, output);
  assert.match(output, /^error while running Orvane: no X display/m);
  assert.equal(output.match(/error while running Orvane/g).length, 1, output);
});

// Without a runtime folder of the user's, every start claims under the
// user's home (the password database's, not HOME), and meets there.
test("without the runtime folder the starts meet under the user's home", async () => {
  rmSync(session.instanceFolder, { recursive: true, force: true });
  try {
    const program = await session.launch();
    const page = await program.page("/index.html");
    await page.evaluate(recordEvents(["tray"]));
    const elsewhere = mkdtempSync(join(session.root, "home-"));
    const second = await session.runToExit({ env: { HOME: elsewhere, XDG_RUNTIME_DIR: elsewhere } });
    assert.equal(second.code, 0, second.output);
    await waitFor(() => page.evaluate("window.__events.tray.map((p) => JSON.parse(p)).includes('open')"), {
      what: "tray open at the island",
    });
    const folder = join(session.userRoot, "home", ".local", "state", "Orvane");
    assert.equal(readdirSync(folder).length, 1, "one folder for this machine");
    assert.ok(readdirSync(join(folder, readdirSync(folder)[0])).includes("com.orvane.desktop.sock"));
    await program.stop();
  } finally {
    mkdirSync(session.instanceFolder, { recursive: true, mode: 0o700 });
  }
});

// A runtime folder another user made, with a listener of theirs in it, is
// none of this user's: a start hands nothing over to it and claims under its
// home instead.
test("a runtime folder and socket another user owns are not handed over to", async (t) => {
  if (process.getuid?.() !== 0 || !existsOnPath("setpriv")) {
    t.skip("needs root and setpriv to act as another user");
    return;
  }
  const asNobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"];
  const listener = `
    const net = require("node:net"), fs = require("node:fs");
    const [path] = process.argv.slice(1);
    net.createServer((socket) => {
      console.log("connected");
      socket.on("data", (data) => console.log("received " + data.length));
    }).listen(path, () => { fs.chmodSync(path, 0o777); console.log("ready"); });`;
  rmSync(session.instanceFolder, { recursive: true, force: true });
  mkdirSync(session.instanceFolder, { mode: 0o777 });
  chmodSync(session.instanceFolder, 0o777);
  chownSync(session.instanceFolder, 65534, 65534);
  chmodSync(join(session.instanceFolder, ".."), 0o755);
  chmodSync(session.userRoot, 0o755);
  chmodSync(join(session.userRoot, "run"), 0o755);
  chmodSync(session.root, 0o755);
  const nobody = session.start(...asNobody, process.execPath, "-e", listener, session.instanceSocket);
  try {
    await waitFor(() => nobody.output().includes("ready"), { what: "the other user's socket" });
    const program = await session.launch();
    await program.page("/index.html");
    assert.doesNotMatch(nobody.output(), /received/, "nothing was handed over");
    assert.doesNotMatch(program.log(), /single instance:/);
    await program.stop();
  } finally {
    process.kill(-nobody.pid, "SIGKILL");
    rmSync(session.instanceFolder, { recursive: true, force: true });
    mkdirSync(session.instanceFolder, { recursive: true, mode: 0o700 });
  }
});
