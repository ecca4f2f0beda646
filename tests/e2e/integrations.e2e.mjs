// The connected services on the real program: a key stored through
// "secret_set" in the real keyring, the API hosts pointed at a loopback HTTPS
// server that plays Vercel, the poll task's first check, a changed newest
// deployment announced once, a refresh while paused, and no key anywhere on
// disk or in the log.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { bridgeCall, recordEvents, startSession, waitFor } from "./harness.mjs";

const TOKEN = "vercel_e2e_Tk9uZVNoYWxsUGFzcw";
const DEPLOYMENTS = "/v6/deployments?limit=5";

let session;
let server;
let base;
let newest = "dpl_first";
const requests = [];

function deployments() {
  return JSON.stringify({
    deployments: [
      { uid: "dpl_building", name: "web", state: "BUILDING", createdAt: 1700000300000 },
      {
        uid: newest,
        name: "web",
        url: "web-abc.vercel.app",
        state: "READY",
        createdAt: 1700000200000,
        meta: { githubCommitMessage: "Ship it", githubCommitRef: "main" },
      },
      { uid: "dpl_old", name: "api", state: "ERROR", createdAt: 1700000100000 },
    ],
  });
}

// A self-signed certificate for 127.0.0.1 that only the program under test trusts.
function makeCertificate(folder) {
  const key = join(folder, "service-key.pem");
  const cert = join(folder, "service-cert.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
  ], { stdio: "ignore" });
  return { key, cert };
}

const call = (page, command, args) => page.evaluate(bridgeCall("call", command, JSON.stringify(args)));

async function launch() {
  const app = await session.launch({
    env: { ORVANE_TEST_SERVICE_BASE: base, ORVANE_TEST_TRUSTED_ROOTS: session.cert },
  });
  const island = await app.page("/index.html");
  await island.evaluate(recordEvents(["integration"]));
  return { app, island };
}

const integrationEvents = (island) => island.evaluate("window.__events.integration.map((p) => JSON.parse(p))");

before(async () => {
  session = await startSession();
  const { key, cert } = makeCertificate(session.root);
  session.cert = cert;
  server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (request, response) => {
    requests.push({ url: request.url, method: request.method, headers: request.headers });
    if (request.url !== DEPLOYMENTS) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "application/json" }).end(deployments());
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `https://127.0.0.1:${server.address().port}`;
});

after(async () => {
  await session?.close();
  server?.close();
});

test("the stored key is polled, changes are announced once, and a refresh runs while paused", async () => {
  // The key goes into the real keyring through the page command.
  const first = await launch();
  assert.deepEqual(await call(first.island, "secret_set", { key: "vercel-token", value: TOKEN }), {
    ok: true,
    text: "null",
  });
  assert.deepEqual(await call(first.island, "secret_present", { key: "vercel-token" }), {
    ok: true,
    text: "true",
  });
  await first.app.stop();
  requests.length = 0;

  // The next start polls Vercel about 5 s after its setup hook, with the
  // stored key, and the island page gets the data.
  const { app, island } = await launch();
  // The settings page loads when its window is first shown.
  await app.control("show settings");
  const settingsPage = await app.page("/settings.html");
  await settingsPage.evaluate(recordEvents(["integration"]));
  const polled = await waitFor(async () => (await integrationEvents(island))[0], {
    timeout: 30000,
    what: "the first Vercel poll",
  });
  assert.equal(requests[0].url, DEPLOYMENTS);
  assert.equal(requests[0].method, "GET");
  assert.equal(requests[0].headers.authorization, `Bearer ${TOKEN}`);
  assert.equal(requests[0].headers.accept, "application/json");
  assert.equal(requests[0].headers["user-agent"], undefined);
  assert.deepEqual(polled, {
    id: "integration_vercel",
    data: {
      deployments: [
        {
          id: "dpl_first",
          projectName: "web",
          url: "web-abc.vercel.app",
          state: "READY",
          createdAt: 1700000200000,
          commitMessage: "Ship it",
          branch: "main",
        },
        {
          id: "dpl_old",
          projectName: "api",
          url: "",
          state: "ERROR",
          createdAt: 1700000100000,
          commitMessage: null,
          branch: null,
        },
      ],
    },
    error: null,
    event: null,
  });

  // A new newest deployment: announced by the next run, and only once.
  newest = "dpl_second";
  assert.deepEqual(await call(island, "refresh_integration", { id: "integration_vercel" }), {
    ok: true,
    text: "null",
  });
  let events = await integrationEvents(island);
  assert.equal(events.length, 2);
  assert.deepEqual(events[1].event, { success: true, label: "web", detail: null });
  await call(island, "refresh_integration", { id: "integration_vercel" });
  events = await integrationEvents(island);
  assert.equal(events.length, 3);
  assert.equal(events[2].event, null);

  // Paused: no poll acts, but a refresh still runs and is reported.
  assert.deepEqual(await call(island, "set_paused", { paused: true }), { ok: true, text: "null" });
  const before = requests.length;
  assert.deepEqual(await call(island, "refresh_integration", { id: "integration_vercel" }), {
    ok: true,
    text: "null",
  });
  assert.equal(requests.length, before + 1);
  assert.equal((await integrationEvents(island)).length, 4);
  // Another id: nothing is sent.
  await call(island, "refresh_integration", { id: "integration_claude" });
  assert.equal(requests.length, before + 1);

  // The event is the island's alone.
  assert.equal(await settingsPage.evaluate("window.__events.integration.length"), 0);
  await app.stop();

  // No key in the log, the settings or any of the profile folders.
  assert.ok(app.log().includes("--- Orvane 1.0.2 started ---"));
  const leaks = [];
  const search = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      const info = statSync(path);
      if (info.isDirectory()) search(path);
      else if (info.isFile() && readFileSync(path).includes(TOKEN)) leaks.push(path);
    }
  };
  for (const folder of Object.values(session.folders)) search(folder);
  for (const folder of ["config", "cache", "tmp"]) search(join(session.root, folder));
  // The pages' own storage (the keyring's files hold the key by design).
  for (const name of readdirSync(join(session.root, "data"))) {
    if (name !== "keyrings") search(join(session.root, "data", name));
  }
  assert.deepEqual(leaks, []);
});

/**
 * A page expression: sends the calls on the raw bridge back to back, without
 * waiting, and gives their replies in the order they arrived as
 * [index, ok, text].
 */
function sendBackToBack(calls) {
  return `(async () => {
    const bridge = await window.orvaneShell;
    const calls = ${JSON.stringify(calls)};
    const first = 2000000 + Math.floor(Math.random() * 1000000);
    const arrived = [];
    await new Promise((resolve) => {
      bridge.replied.connect((id, ok, text) => {
        const index = id - first;
        if (index < 0 || index >= calls.length) return;
        arrived.push([index, ok, text]);
        if (arrived.length === calls.length) resolve();
      });
      calls.forEach(([command, args], index) => bridge.call(first + index, command, JSON.stringify(args)));
    });
    return arrived;
  })()`;
}

// The key commands on the real keyring, as the pages send them: back to
// back, 50 rounds of set, present, clear, present, and two sets of one key.
// Every answer comes in the calls' order and says what the one before it did.
test("key commands sent back to back answer in their order on the real keyring", async () => {
  const { app, island } = await launch();
  const key = "calcom-api-key";
  const calls = [];
  for (let round = 0; round < 50; round++) {
    calls.push(["secret_set", { key, value: `cal_${round}` }], ["secret_present", { key }]);
    calls.push(["secret_clear", { key }], ["secret_present", { key }]);
  }
  calls.push(["secret_set", { key: "notion-api-key", value: "first" }]);
  calls.push(["secret_set", { key: "notion-api-key", value: "second" }]);
  const arrived = await island.evaluate(sendBackToBack(calls));
  assert.deepEqual(arrived.map(([index]) => index), calls.map((_, index) => index), "the replies' order");
  const expected = calls.map(([command]) => (command === "secret_present" ? null : "null"));
  for (let i = 0; i < 200; i += 4) expected[i + 1] = "true";
  for (let i = 0; i < 200; i += 4) expected[i + 3] = "false";
  assert.deepEqual(arrived.map(([, ok, text]) => (ok ? text : `error: ${text}`)), expected);
  const stored = execFileSync("secret-tool", ["lookup", "service", "com.orvane.desktop", "username", "notion-api-key"], {
    env: session.environment(),
    encoding: "utf8",
  });
  assert.equal(stored.replace(/\n$/, ""), "second");
  assert.deepEqual(await call(island, "secret_clear", { key: "notion-api-key" }), { ok: true, text: "null" });
  await app.stop();
});
