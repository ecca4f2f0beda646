// The shell's own page commands through the real bridge: the start record,
// saving the settings, taking a dropped file into the inbox, pause and the
// pages' log lines, with what each leaves on disk and in the other pages.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { bridgeCall, recordEvents, startSession, waitFor } from "./harness.mjs";

const data = join(dirname(fileURLToPath(import.meta.url)), "..", "data");
// The writer's own forms of two records, byte for byte.
const customFile = readFileSync(join(data, "settings-custom.json"), "utf8");
const defaultFile = readFileSync(join(data, "settings-default.json"), "utf8");
const DEFAULT_COMPACT =
  '{"soundEnabled":true,"soundVolume":0.12,"autoCloseInterval":15.0,"absenceInterval":180.0,' +
  '"activeIntegrations":["integration_resend","integration_n8n","integration_vercel","integration_github"],' +
  '"screen":"primary","autostart":false,"model":"claude-opus-5","setupDone":false,"connections":{},' +
  '"checkUpdates":true}';

let session;
let app;
let island;
let settingsPage;
let settingsFile;

before(async () => {
  session = await startSession();
  settingsFile = join(session.folders.roaming, "Orvane", "settings.json");
  mkdirSync(dirname(settingsFile), { recursive: true });
  writeFileSync(settingsFile, customFile);
  app = await session.launch();
  island = await app.page("/index.html");
  // The settings page loads when its window is first shown.
  await app.control("show settings");
  settingsPage = await app.page("/settings.html");
});

after(async () => {
  await session?.close();
});

const call = (page, command, args) => page.evaluate(bridgeCall("call", command, JSON.stringify(args)));

test('"boot": the live settings, the screen, the version and the pointer reports', async () => {
  const reply = await call(island, "boot", {});
  assert.equal(reply.ok, true, reply.text);
  const boot = JSON.parse(reply.text);
  assert.deepEqual(Object.keys(boot), ["settings", "screen", "version", "cursorPoll"]);
  const expected = JSON.parse(customFile);
  assert.deepEqual(Object.keys(boot.settings), Object.keys(expected));
  assert.deepEqual(boot.settings, expected);
  assert.deepEqual(Object.keys(boot.screen), ["x", "y", "width", "height", "scale"]);
  assert.deepEqual(boot.screen, { x: 0, y: 0, width: 1920, height: 1080, scale: 1 });
  assert.equal(boot.version, "1.0.2");
  assert.equal(boot.cursorPoll, true);
});

test('"save_settings": the file in its pretty form, the compact one to the pages, a broken record refused', async () => {
  await settingsPage.evaluate(recordEvents(["settings-changed"]));
  const record = JSON.parse(defaultFile);
  assert.deepEqual(await call(island, "save_settings", { settings: record }), { ok: true, text: "null" });
  assert.equal(readFileSync(settingsFile, "utf8"), defaultFile);
  const changed = await waitFor(() => settingsPage.evaluate("window.__events['settings-changed'][0]"), {
    what: '"settings-changed" at the settings page',
  });
  assert.equal(changed, DEFAULT_COMPACT);
  // The live record is the saved one.
  assert.deepEqual(JSON.parse((await call(settingsPage, "boot", {})).text).settings, record);

  const written = statSync(settingsFile).mtimeMs;
  const { autostart, ...broken } = { ...record, soundVolume: 0.9 };
  assert.deepEqual(await call(island, "save_settings", { settings: broken }), {
    ok: false,
    text: "invalid args `settings` for command `save_settings`: missing field `autostart`",
  });
  assert.equal(readFileSync(settingsFile, "utf8"), defaultFile);
  assert.equal(statSync(settingsFile).mtimeMs, written);
  assert.equal(JSON.parse((await call(island, "boot", {})).text).settings.soundVolume, record.soundVolume);
  assert.equal(await settingsPage.evaluate("window.__events['settings-changed'].length"), 1);
});

test('"ingest_file": a copy in the inbox, numbered on a second drop of the same name; folders and missing files refused', async () => {
  const dropped = join(session.root, "drop", "report.pdf");
  mkdirSync(dirname(dropped), { recursive: true });
  const content = Buffer.from("%PDF-1.4 twelve\u0000bytes");
  writeFileSync(dropped, content);
  const inbox = join(session.folders.local, "Orvane", "inbox");

  const replies = [];
  for (let i = 0; i < 2; i += 1) {
    const reply = await call(island, "ingest_file", { path: dropped });
    assert.equal(reply.ok, true, reply.text);
    replies.push(JSON.parse(reply.text));
  }
  assert.deepEqual(Object.keys(replies[0]), ["name", "path", "size"]);
  assert.deepEqual(replies, [
    { name: "report.pdf", path: join(inbox, "report.pdf"), size: content.length },
    { name: "report.pdf", path: join(inbox, "report (2).pdf"), size: content.length },
  ]);
  assert.deepEqual(readdirSync(inbox).sort(), ["report (2).pdf", "report.pdf"]);
  for (const { path } of replies) assert.deepEqual(readFileSync(path), content);
  // The copy's age counts from the intake, so the sweep does not take it.
  assert.ok(Date.now() - statSync(replies[1].path).mtimeMs < 60000);

  assert.deepEqual(await call(island, "ingest_file", { path: dirname(dropped) }), {
    ok: false,
    text: "Folders can't be dropped yet.",
  });
  const missing = join(session.root, "drop", "gone.txt");
  const refused = await call(island, "ingest_file", { path: missing });
  assert.equal(refused.ok, false);
  assert.equal(refused.text, `cannot read ${missing}: No such file or directory`);
  assert.deepEqual(readdirSync(inbox).sort(), ["report (2).pdf", "report.pdf"]);
});

test('"log_line" writes the page\'s text after "ui  "; "set_paused" answers null and checks its argument', async () => {
  const message = "island ready\nsecond line, as sent";
  assert.deepEqual(await call(island, "log_line", { message }), { ok: true, text: "null" });
  await waitFor(() => app.log().includes(message), { what: "the page's line in the log" });
  assert.match(app.log(), /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ui  island ready\nsecond line, as sent\n/m);

  for (const paused of [true, false]) {
    assert.deepEqual(await call(settingsPage, "set_paused", { paused }), { ok: true, text: "null" });
  }
  assert.deepEqual(await call(settingsPage, "set_paused", { paused: "yes" }), {
    ok: false,
    text: 'invalid args `paused` for command `set_paused`: invalid type: string "yes", expected a boolean',
  });
});
