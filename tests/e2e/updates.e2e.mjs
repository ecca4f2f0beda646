// New versions and the settings window on the running program: the feed is a
// loopback HTTPS server with a certificate only this test trusts, and a fake
// xdg-open on PATH records what the program hands to the link opener. PNGs of
// the settings window go to build/e2e-shots/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { bridgeCall, startSession, waitFor } from "./harness.mjs";

const SHOTS = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "e2e-shots");
const DOWNLOAD = "https://dl.example.test/orvane-1.0.3.exe";
const FEED = { version: "1.0.3", url: DOWNLOAD, notes: "Faster start.\n" };

let session;
let app;
let settings;
let feed;
let opened;
let settingsFile;
let autostartEntry;
// What the feed answers; a test may make it change at every request.
let feedRecord = () => FEED;

function selfSignedCertificate(folder) {
  const key = join(folder, "feed-key.pem");
  const cert = join(folder, "feed-cert.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert,
  ], { stdio: "ignore" });
  return { key: readFileSync(key), cert: readFileSync(cert), certFile: cert };
}

before(async () => {
  session = await startSession();
  const tls = selfSignedCertificate(session.root);
  feed = createServer({ key: tls.key, cert: tls.cert }, (request, response) => {
    response.setHeader("content-type", "application/json");
    response.end(request.url === "/version.json" ? JSON.stringify(feedRecord()) : "{}");
  });
  await new Promise((resolve) => feed.listen(0, "127.0.0.1", resolve));

  const bin = join(session.root, "bin");
  mkdirSync(bin);
  opened = join(session.root, "opened.txt");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);

  settingsFile = join(session.folders.roaming, "Orvane", "settings.json");
  autostartEntry = join(session.root, "config", "autostart", "Orvane.desktop");
  mkdirSync(SHOTS, { recursive: true });
  app = await session.launch({
    env: {
      PATH: `${bin}:${process.env.PATH}`,
      ORVANE_TEST_TRUSTED_ROOTS: tls.certFile,
      ORVANE_TEST_UPDATE_FEED: `https://127.0.0.1:${feed.address().port}/version.json`,
    },
  });
  // The settings page loads when its window is first shown.
  assert.deepEqual(await app.control("click settings"), { clicked: true });
  settings = await app.page("/settings.html");
  await waitFor(() => settings.evaluate("!!document.querySelector('#settings-root > h1')"), {
    what: "the settings page drawn",
  });
});

after(async () => {
  feed?.closeAllConnections();
  feed?.close();
  await session?.close();
});

async function shot(name) {
  const { data } = await settings.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(join(SHOTS, `settings-${name}.png`), Buffer.from(data, "base64"));
}

const savedSettings = () => (existsSync(settingsFile) ? JSON.parse(readFileSync(settingsFile, "utf8")) : null);

// Runs in the page: the row whose label starts with the text.
const inRow = (label, selector) =>
  `[...document.querySelectorAll('.row')].find((r) => r.querySelector('.label').textContent.startsWith(${JSON.stringify(label)})).querySelector(${JSON.stringify(selector)})`;

test('"지금 확인" finds the new version and offers "받기", its result moving the button nowhere', async () => {
  await shot("start");
  const checkBox = () =>
    settings.evaluate(`(() => {
      const r = [...document.querySelectorAll('button')].find((b) => b.textContent === '지금 확인').getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    })()`);
  const before = await checkBox();
  await settings.evaluate(`[...document.querySelectorAll('button')].find((b) => b.textContent === '지금 확인').click()`);
  await waitFor(
    () => settings.evaluate(`${inRow("지금 버전", ".hint")}.textContent === '새 버전 1.0.3이 나왔어요.'`),
    { what: "the new version named" },
  );
  assert.equal(await settings.evaluate(`${inRow("지금 버전", ".primary")}.hidden`), false);
  assert.deepEqual(await checkBox(), before, '"지금 확인" stays under the pointer');
  await shot("new-version");
});

test("each control writes settings.json, and the switch writes and removes the autostart entry", async () => {
  const change = (label, selector, value) =>
    settings.evaluate(`(() => {
      const control = ${inRow(label, selector)};
      control.value = ${JSON.stringify(value)};
      control.dispatchEvent(new Event('change'));
      return control.value;
    })()`);

  assert.equal(await change("Auto-close", "input", "200"), "120");
  await waitFor(() => savedSettings()?.autoCloseInterval === 120, { what: "auto-close saved" });
  await change("Claude model", "select", "claude-haiku-4-5");
  await waitFor(() => savedSettings()?.model === "claude-haiku-4-5", { what: "model saved" });
  await change("Island lives on", "select", "cursor");
  await waitFor(() => savedSettings()?.screen === "cursor", { what: "display saved" });

  const toggle = (label) => settings.evaluate(`${inRow(label, ".switch")}.click()`);
  await toggle("Launch at startup");
  await waitFor(() => savedSettings()?.autostart === true && existsSync(autostartEntry), {
    what: "the autostart entry written",
  });
  await shot("changed");
  await toggle("Launch at startup");
  await waitFor(() => savedSettings()?.autostart === false && !existsSync(autostartEntry), {
    what: "the autostart entry removed",
  });
  assert.equal(savedSettings().autoCloseInterval, 120, "each save sends the whole record");
});

test("the daily check: log line, tray item and tooltip, the dialog once, and its 받기 opens the download", async () => {
  // The first daily check runs 20 s after start.
  await waitFor(async () => (await dialogWindow()) !== null, { timeout: 45000, what: "the update dialog" });
  assert.match(app.log(), /update available: 1\.0\.3\n/);
  assert.equal(app.log().match(/update available/g).length, 1, "announced once");
  const menu = await app.control("menu");
  assert.deepEqual(menu.model[1], { id: "update", label: "새 버전 1.0.3 받기…" });
  assert.equal(menu.tooltip, "Orvane — 새 버전 1.0.3");
  assert.equal(
    readFileSync(join(session.folders.roaming, "Orvane", "update.json"), "utf8"),
    '{"asked":"1.0.3"}',
  );

  const id = await dialogWindow();
  await session.x("xdotool", "windowfocus", "--sync", id);
  await session.x("xdotool", "key", "Return");
  await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8") === `${DOWNLOAD}\n`, {
    what: "the download address handed to xdg-open",
  });
  await waitFor(async () => (await dialogWindow()) === null, { what: "the dialog closed" });

  // The switch of the daily check is saved too.
  await settings.evaluate(`${inRow("새 버전 자동 확인", ".switch")}.click()`);
  await waitFor(() => savedSettings()?.checkUpdates === false, { what: "automatic check off" });
  await shot("automatic-check-off");
});

async function dialogWindow() {
  try {
    const out = await session.x("xdotool", "search", "--onlyvisible", "--name", "^Orvane 업데이트$");
    return out.split("\n").find(Boolean) ?? null;
  } catch {
    return null;
  }
}

test("checks at once with a new version each rebuild the tray on its own thread, and its item still acts", async () => {
  let minor = 4;
  feedRecord = () => {
    const version = `1.0.${minor++}`;
    return { version, url: `https://dl.example.test/orvane-${version}.exe`, notes: "" };
  };
  const replies = await settings.evaluate(`Promise.all(Array.from({ length: 40 }, () => ${bridgeCall("call", "check_update", "{}")}))`);
  assert.equal(replies.length, 40);
  for (const reply of replies) assert.equal(reply.ok, true, reply.text);

  // The tray shows the release the program holds once the main thread has run the posts.
  const held = JSON.parse((await settings.evaluate(bridgeCall("call", "update_info", "{}"))).text);
  assert.match(held.version, /^1\.0\.\d+$/);
  await waitFor(async () => (await app.control("menu")).tooltip === `Orvane — 새 버전 ${held.version}`, {
    what: "the tray's tooltip naming the held version",
  });
  const menu = await app.control("menu");
  assert.deepEqual(menu.model[1], { id: "update", label: `새 버전 ${held.version} 받기…` });
  assert.equal(menu.menu[1], `새 버전 ${held.version} 받기…`);

  // The rebuilt item reacts: it opens the held release's download.
  assert.deepEqual(await app.control("click update"), { clicked: true });
  await waitFor(() => readFileSync(opened, "utf8").endsWith(`${held.url}\n`), {
    what: "the held release's download handed to xdg-open",
  });
  assert.doesNotMatch(app.output, /different thread/);
  assert.doesNotMatch(app.log(), /refused off the main thread/);
});
