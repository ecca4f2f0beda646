// The setup wizard in the running program: shown at the first start, it
// connects Claude through stand-in agent programs, opens ChatGPT's login in a
// real terminal window (whose hint's Hangul is drawn), installs one agent from
// the npm registry for real and shows a provider's web chat; the footer's skip
// button keeps its place between steps.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { homedir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

import { bridgeCall, PageConnection, startSession, waitFor } from "./harness.mjs";

const run = promisify(execFile);
// A slow, loaded machine may take a while for any step: a minute each.
const waitLong = (condition, options) => waitFor(condition, { timeout: 60000, ...options });

let session;
let app;
let setup;
let agents;
let proxy;

// A proxy on this machine that notes the first line of every request
// ("CONNECT claude.ai:443 HTTP/1.1") and refuses it: the web views reach
// nothing outside, and the test sees what they tried.
async function startRefusingProxy() {
  const tried = [];
  const server = createServer((socket) => {
    socket.once("data", (chunk) => {
      tried.push(chunk.toString("latin1").split("\r\n")[0]);
      socket.destroy();
    });
    socket.on("error", () => {});
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { tried, port: server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Stand-ins for Claude Code and the Codex CLI: each records its arguments;
// Claude answers a question with a result record, Codex answers nothing.
function writeAgents(folder) {
  mkdirSync(folder, { recursive: true });
  const script = (name, body) => {
    const file = join(folder, name);
    writeFileSync(file, `#!/bin/sh\nprintf '%s ' "$@" >> '${folder}/${name}.calls'\necho >> '${folder}/${name}.calls'\n${body}`);
    chmodSync(file, 0o755);
  };
  script("claude", `cat > /dev/null\necho '{"type":"result","is_error":false,"result":"OK","session_id":"s1"}'\n`);
  script("codex", `[ "$1" = exec ] && cat > /dev/null\nexit 1\n`);
}

const calls = (name) => {
  const file = join(agents, `${name}.calls`);
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
};

const call = (command, args) => setup.evaluate(bridgeCall("call", command, JSON.stringify(args)));

async function visibleWindow(name) {
  try {
    const out = await session.x("xdotool", "search", "--onlyvisible", "--name", name);
    return out.split("\n").filter(Boolean)[0] ?? null;
  } catch {
    return null;
  }
}

// Clicks the page's button with the text; fails when there is none.
async function click(text) {
  const clicked = await setup.evaluate(`(() => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === ${JSON.stringify(text)});
    if (!button || button.disabled) return false;
    button.click();
    return true;
  })()`);
  assert.equal(clicked, true, `a button ${text}`);
}

const pageText = (selector) => setup.evaluate(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

async function waitForStatus(pattern, what) {
  return waitLong(async () => pattern.test((await pageText(".status")) ?? ""), { what });
}

before(async () => {
  session = await startSession();
  agents = join(session.root, "agents");
  writeAgents(agents);
  proxy = await startRefusingProxy();
  // The real install reaches the registry as npm does on this machine (its
  // certificates and proxies) and reuses its cache, as the registry test does.
  const network = ["NODE_EXTRA_CA_CERTS", "SSL_CERT_FILE", "SSL_CERT_DIR", "HTTPS_PROXY", "HTTP_PROXY", "NO_PROXY"]
    .flatMap((name) => [name, name.toLowerCase()])
    .filter((name) => process.env[name]);
  app = await session.launch({
    env: {
      ...Object.fromEntries(network.map((name) => [name, process.env[name]])),
      PATH: `${agents}:${process.env.PATH}`,
      // The web views go through the refusing proxy, so that the web-chat
      // page is the same error page everywhere (no redirect of a live site,
      // no outside traffic) while the address it was sent to stays what the
      // test reads. One switch without blanks: the variable is split at them.
      QTWEBENGINE_CHROMIUM_FLAGS: `--proxy-server=http://127.0.0.1:${proxy.port}`,
      npm_config_cache: process.env.npm_config_cache ?? join(homedir(), ".npm"),
      // Fonts chosen as on a Korean desktop, where fontconfig's monospace face
      // is the CJK one.
      FC_LANG: "ko",
    },
  });
  setup = await app.page("/setup.html");
  await waitLong(() => pageText("h1"), { what: "the wizard drawn" });
});

after(async () => {
  await session?.close();
  await proxy?.close();
});

test("a first start shows the setup window with the introduction", async () => {
  assert.ok(await waitLong(() => visibleWindow("^Orvane 시작하기$"), { what: "the setup window shown" }));
  assert.equal(await pageText("h1"), "Orvane 시작하기");
  assert.equal(await setup.evaluate("document.querySelectorAll('.intro-mark').length"), 4);
  await setup.screenshot("setup-0-introduction");
});

test('"연결하기" for Claude with its program on PATH ends in "연결 완료!"', async () => {
  await click("시작하기");
  assert.equal(await pageText("h1"), "Claude 연결");
  await setup.screenshot("setup-1-claude");
  await click("연결하기");
  await waitForStatus(/^Claude 연결 완료!/, "Claude connected");
  await setup.screenshot("setup-1-claude-connected");
  // One test question with the settings' model, and no login window.
  const [question] = calls("claude");
  assert.match(question, /^-p --output-format json --model opus /);
  assert.equal(calls("claude").length, 1);
});

test('ChatGPT\'s login opens a terminal titled "Orvane - ChatGPT 로그인" that starts Codex with "login"', async () => {
  await click("다음");
  assert.equal(await pageText("h1"), "ChatGPT 연결");
  await click("연결하기");
  await waitForStatus(/로그인 끝났어요/, "the login status");
  await setup.screenshot("setup-2-chatgpt-login");
  const terminal = await waitLong(() => visibleWindow("^Orvane - ChatGPT 로그인$"), { what: "the terminal window" });
  // No window manager places it: the program opens it clear of the setup window.
  const [placed, wizard] = await Promise.all([terminal, visibleWindow("^Orvane 시작하기$")].map(geometry));
  assert.ok(
    placed.x >= wizard.x + wizard.width || placed.x + placed.width <= wizard.x ||
      placed.y >= wizard.y + wizard.height || placed.y + placed.height <= wizard.y,
    `the console ${JSON.stringify(placed)} covers the setup window ${JSON.stringify(wizard)}`,
  );
  await session.grab("setup-2-login-console-placed");
  await waitLong(() => calls("codex").some((line) => line === "login "), { what: "codex started with login" });
  assert.match(calls("codex")[0], /^exec --skip-git-repo-check --json /, "tested before the login");

  // The test after the login fails: the card shows the runner's text.
  await click("로그인 끝났어요");
  await waitForStatus(/^ChatGPT\(Codex\)/, "the failed test shown");
  await setup.screenshot("setup-2-chatgpt-error");
});

// The hint's picture in a terminal window: the columns of its cyan pixels,
// each as the rows it covers. Drawn glyphs give many different columns; empty
// boxes in place of Hangul (or nothing) give the few of the Latin letters and
// of one box.
function hintColumns(shot) {
  const columns = new Set();
  for (let x = 0; x < shot.width; x += 1) {
    const rows = [];
    for (let y = 0; y < shot.height; y += 1) {
      const [r, g, b] = shot.at(x, y);
      if (r < 100 && g > 120 && b > 120 && Math.abs(g - b) < 40) rows.push(y);
    }
    if (rows.length) columns.add(rows.join(","));
  }
  return columns.size;
}

// More different columns than the Latin letters of a hint can give: the
// Hangul glyphs are drawn.
const HANGUL_DRAWN = 150;

// The hint's first line: the runs of empty pixel columns between its glyphs.
// Each Hangul glyph fills its two cells, so the gaps are a small part of a
// glyph's height; a cell sized by the CJK face leaves gaps as wide as a glyph.
function hintGaps(shot) {
  const cyan = ([r, g, b]) => r < 100 && g > 120 && b > 120 && Math.abs(g - b) < 40;
  const inked = (x, y) => cyan(shot.at(x, y));
  let top = 0;
  while (top < shot.height && !Array.from({ length: shot.width }, (_, x) => x).some((x) => inked(x, top))) top += 1;
  let bottom = top;
  while (bottom + 1 < shot.height && Array.from({ length: shot.width }, (_, x) => x).some((x) => inked(x, bottom + 1))) bottom += 1;
  const columns = Array.from({ length: shot.width }, (_, x) => {
    for (let y = top; y <= bottom; y += 1) if (inked(x, y)) return true;
    return false;
  });
  const gaps = [];
  let gap = 0;
  for (let x = columns.indexOf(true); x <= columns.lastIndexOf(true); x += 1) {
    if (!columns[x]) gap += 1;
    else if (gap) gaps.push(gap), (gap = 0);
  }
  gaps.sort((a, b) => a - b);
  return { median: gaps[gaps.length >> 1], height: bottom - top + 1 };
}

async function geometry(id) {
  const out = await session.x("xdotool", "getwindowgeometry", "--shell", await id);
  const value = (name) => Number(new RegExp(`^${name}=(\\d+)$`, "m").exec(out)[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

async function windowOnTop(name, x, y) {
  const id = await waitLong(() => visibleWindow(name), { what: `the window ${name}` });
  await session.x("xdotool", "windowmove", id, String(x), String(y));
  await session.x("xdotool", "windowraise", id);
  return id;
}

test("the login console draws the hint's Hangul, which the terminal's own fonts show as empty boxes", async () => {
  const login = await windowOnTop("^Orvane - ChatGPT 로그인$", 0, 380);
  let shot;
  const drawn = await waitLong(async () => {
    shot = await session.grab("setup-2-login-console", login);
    const columns = hintColumns(shot);
    return columns >= HANGUL_DRAWN && columns;
  }, { what: "the hint's glyphs in the login console" });
  const gaps = hintGaps(shot);
  assert.ok(gaps.median * 3 < gaps.height, `gaps of ${gaps.median} pixels in a line ${gaps.height} high`);

  // The same hint in the same terminal as it started before it was given
  // fonts: the check above tells it apart.
  const hint = "브라우저가 열리면 ChatGPT 계정으로 로그인하세요. 로그인이 끝나면 이 창을 닫아도 됩니다.";
  session.start("x-terminal-emulator", "-T", "plain fonts", "-e", "/bin/sh", "-c",
    `printf '\\033[36m%s\\033[0m\\n' '${hint}'; sleep 600`);
  const plain = await windowOnTop("^plain fonts$", 1000, 380);
  const columns = await waitLong(async () => {
    const shot = await session.grab("setup-2-login-console-plain-fonts", plain);
    // Drawn once "ChatGPT" shows.
    const count = hintColumns(shot);
    return count > 10 && count;
  }, { what: "the hint in the terminal with its own fonts" });
  assert.ok(columns < HANGUL_DRAWN, `${columns} columns with the terminal's own fonts, ${drawn} with the console's`);
});

// npm reaches the registry it is configured with.
async function registryReachable() {
  try {
    await run("npm", ["ping"], { timeout: 30000 });
    return true;
  } catch {
    return false;
  }
}

test("installing Copilot from the npm registry finds it without a restart", async (t) => {
  if (!(await registryReachable())) {
    t.skip("the npm registry cannot be reached");
    return;
  }
  assert.deepEqual(await call("setup_installed", { ai: "copilot" }), { ok: true, text: "false" });
  const installed = await call("setup_install", { ai: "copilot" });
  assert.deepEqual(installed, { ok: true, text: "null" }, installed.text);
  assert.ok(existsSync(join(session.folders.home, ".local", "bin", "copilot")));
  assert.deepEqual(await call("setup_installed", { ai: "copilot" }), { ok: true, text: "true" });
});

test("the web chat opens Claude's new conversation once and keeps it on a second call", async () => {
  assert.deepEqual(await call("open_web_chat", { provider: "claude" }), { ok: true, text: "null" });
  const target = await waitLong(
    async () => (await app.targets()).find((t) => t.type === "page" && t.url === "https://claude.ai/new"),
    { what: "the web-chat window at claude.ai/new" },
  );
  assert.ok(await waitLong(() => visibleWindow("^Claude — Orvane$"), { what: "the web-chat window's title" }));
  const webchat = await PageConnection.open(target.webSocketDebuggerUrl);
  try {
    // The target shows the new address before its document replaces the
    // window's first, empty one: wait for that document to be loaded.
    await waitLong(() => webchat.evaluate("location.href !== 'about:blank' && document.readyState === 'complete'"), {
      what: "the page loaded",
    });
    await webchat.evaluate("window.__stayed = true");
    assert.deepEqual(await call("open_web_chat", { provider: "claude" }), { ok: true, text: "null" });
    assert.equal(await webchat.evaluate("window.__stayed === true"), true, "not reloaded");
    const again = (await app.targets()).find((t) => t.id === target.id);
    assert.equal(again.url, "https://claude.ai/new");
    assert.deepEqual(await call("open_web_chat", { provider: "cursor" }), {
      ok: false,
      text: "cursor은(는) 웹으로 열 수 없어요.",
    });
  } finally {
    webchat.close();
  }
  // Its one way out was the proxy, which refused it; Chromium took the switch.
  assert.ok(proxy.tried.includes("CONNECT claude.ai:443 HTTP/1.1"), proxy.tried.join("\n"));
  assert.doesNotMatch(app.output, /Failed parsing rule/);
});

test("finishing stores the connections, hides the setup window and shows the introduction again", async () => {
  // ChatGPT's test failed above; Cursor and Copilot are skipped. The skip
  // button stays in one place from step to step, whatever the card's height.
  const skipBox = () =>
    setup.evaluate(`(() => {
      const r = [...document.querySelectorAll("button")].find((b) => b.textContent === "이 AI는 건너뛰기").getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    })()`);
  const boxes = [];
  for (const step of ["ChatGPT", "Cursor", "Copilot"]) {
    assert.equal(await pageText("h1"), `${step} 연결`);
    boxes.push(await skipBox());
    await setup.screenshot(`setup-skip-${step.toLowerCase()}`);
    if (step === "Copilot") {
      assert.equal(await pageText(".note"), "npm으로 ~/.local에 설치해요. 설치할 때 GitHub의 이용 약관에 동의하게 돼요.");
    }
    await click("이 AI는 건너뛰기");
  }
  assert.deepEqual(boxes.slice(1), [boxes[0], boxes[0]], "the skip button did not move");
  assert.equal(await pageText("h1"), "모두 끝났어요");
  await setup.screenshot("setup-5-summary");
  assert.deepEqual(
    await setup.evaluate("[...document.querySelectorAll('.summary-row .mode')].map((m) => m.textContent)"),
    ["Orvane 안에서 대화", "사용 안 함", "사용 안 함", "사용 안 함"],
  );
  await click("Orvane 시작하기");
  const file = join(session.folders.roaming, "Orvane", "settings.json");
  const saved = await waitLong(() => existsSync(file) && JSON.parse(readFileSync(file, "utf8")), {
    what: "the settings written",
  });
  assert.equal(saved.setupDone, true);
  assert.deepEqual(saved.connections, { chatgpt: "off", claude: "app", copilot: "off", cursor: "off" });
  await waitLong(async () => !(await visibleWindow("^Orvane 시작하기$")), { what: "the setup window hidden" });
  assert.equal(await pageText("h1"), "Orvane 시작하기");
});
