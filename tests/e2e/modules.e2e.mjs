// The program's own modules as an install and a package manager leave them:
// the program installed under a prefix of its own, the build tree out of its
// reach; each kind of damaged or foreign file in the place of the shell's and
// of the HTTP client's module; and both modules replaced by another build's
// while the program runs. The feed and the Vercel API are one loopback HTTPS
// server with a certificate only the program under test trusts. A PNG of the
// installed program goes to build/e2e-shots/.
import assert from "node:assert/strict";
import { execFile, execFileSync } from "node:child_process";
import { copyFileSync, linkSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import { bridgeCall, recordEvents, startSession, waitFor } from "./harness.mjs";

const run = promisify(execFile);
const FIXTURES = process.env.ORVANE_TEST_MODULES;
const CONFIGURED = process.env.ORVANE_MODULE_FOLDER;
const SHELL = { file: "liborvane-shell.so", entry: "orvane_run_desktop_shell" };
const HTTP = { file: "liborvane-http.so", entry: "orvane_http_client_factory" };
const FEED = { version: "1.0.3", url: "https://dl.example.test/orvane-1.0.3.exe", notes: "" };
const DEPLOYMENTS = { deployments: [{ uid: "dpl_one", name: "web", state: "READY", createdAt: 1700000000000 }] };

let session;
let server;
let installed;
let serverEnv;

/** Where the last segment the dynamic loader maps ends in an ELF file of 64 bits. */
function segmentsEnd(bytes) {
  const [phoff, phentsize, phnum] = [Number(bytes.readBigUInt64LE(32)), bytes.readUInt16LE(54), bytes.readUInt16LE(56)];
  let end = 0;
  for (let i = 0; i < phnum; i++) {
    const at = phoff + i * phentsize;
    if (bytes.readUInt32LE(at) !== 1 /* PT_LOAD */) continue;
    end = Math.max(end, Number(bytes.readBigUInt64LE(at + 8) + bytes.readBigUInt64LE(at + 32)));
  }
  return end;
}

// What takes a module's place: bytes made from this build's copy (none: no
// file at all), and what the refusal says of it.
const DAMAGE = [
  { name: "missing", bytes: () => null, says: () => "" },
  { name: "empty", bytes: () => Buffer.alloc(0), says: () => "is empty" },
  {
    // Half of what the loader maps: where it would read pages past the end.
    name: "cut to half",
    bytes: (built) => built.subarray(0, segmentsEnd(built) >> 1),
    says: () => "is cut short: it ends at byte ",
  },
  {
    name: "an unrelated shared object",
    bytes: () => readFileSync(join(FIXTURES, "liborvane-unrelated.so")),
    says: () => "carries no build identity",
  },
  {
    name: "without the entry",
    bytes: () => readFileSync(join(FIXTURES, "liborvane-no-entry.so")),
    says: (module) => `has no entry ${module.entry}`,
  },
  {
    name: "of another build",
    bytes: (_, module) => readFileSync(join(FIXTURES, "another-build", module.file)),
    says: () => "belongs to another build",
  },
];

/**
 * A copy of the install under session.root/<name> (hard links), with the
 * given module's place taken by what `damage` makes of it.
 */
function prefixWith(name, module, damage) {
  const root = join(session.root, name);
  const lib = join(root, "lib", "orvane");
  mkdirSync(join(root, "bin"), { recursive: true });
  mkdirSync(lib, { recursive: true });
  linkSync(join(installed, "bin", "orvane"), join(root, "bin", "orvane"));
  for (const { file } of [SHELL, HTTP]) {
    const built = join(installed, "lib", "orvane", file);
    if (file !== module?.file) {
      linkSync(built, join(lib, file));
      continue;
    }
    const bytes = damage.bytes(readFileSync(built), module);
    if (bytes) writeFileSync(join(lib, file), bytes);
  }
  return { program: join(root, "bin", "orvane"), bin: join(root, "bin"), lib };
}

/** The text of a refused module: the folders searched, then what is wrong with the copy found. */
function refusal(module, damage, prefix) {
  const folders = `${prefix.bin}, ${prefix.lib}, ${CONFIGURED}`;
  if (damage.name === "missing") return `no ${module.file} in ${folders}`;
  return `no usable ${module.file} in ${folders}: ${join(prefix.lib, module.file)} ${damage.says(module)}`;
}

const logFile = () => join(session.folders.local, "Orvane", "orvane.log");
const call = (page, command, args = {}) => page.evaluate(bridgeCall("call", command, JSON.stringify(args)));

before(async () => {
  session = await startSession();
  installed = join(session.root, "installed");
  await run(process.env.ORVANE_CMAKE, ["--install", process.env.ORVANE_BUILD_DIR, "--prefix", installed]);

  const key = join(session.root, "server-key.pem");
  const cert = join(session.root, "server-cert.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
    "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
  ], { stdio: "ignore" });
  server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (request, response) => {
    const body = { "/version.json": FEED, "/v6/deployments?limit=5": DEPLOYMENTS }[request.url];
    if (!body) return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(body));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `https://127.0.0.1:${server.address().port}`;
  serverEnv = {
    ORVANE_TEST_TRUSTED_ROOTS: cert,
    ORVANE_TEST_UPDATE_FEED: `${base}/version.json`,
    ORVANE_TEST_SERVICE_BASE: base,
    ORVANE_TRACE: "1",
  };
});

after(async () => {
  server?.closeAllConnections();
  server?.close();
  await session?.close();
});

test("installed under a prefix of its own, the program shows the island and its first request is answered", async () => {
  rmSync(logFile(), { force: true });
  const app = await session.launch({ program: join(installed, "bin", "orvane"), env: serverEnv });
  try {
    const island = await app.page("/index.html");
    await waitFor(() => /trace island exposed/.test(app.log()), { what: "the island on the screen" });
    await session.grab("installed-island");
    const reply = await call(island, "check_update");
    assert.equal(reply.ok, true, reply.text);
    assert.equal(JSON.parse(reply.text).version, "1.0.3");
    // Both modules are the install's: the build tree was never looked at.
    const mapped = new Set(readFileSync(`/proc/${app.child.pid}/maps`, "utf8").match(/\/\S+\/liborvane-\w+\.so$/gm));
    assert.deepEqual([...mapped].sort(), [HTTP, SHELL].map(({ file }) => join(installed, "lib", "orvane", file)));
  } finally {
    await app.stop();
  }
});

describe("a shell module that is", () => {
  for (const damage of DAMAGE) {
    test(`${damage.name}: start-up stops with exit code 101 and the fatal text, on stderr and in the log`, async () => {
      const prefix = prefixWith(`shell-${DAMAGE.indexOf(damage)}`, SHELL, damage);
      rmSync(logFile(), { force: true });
      const result = await session.runToExit({ program: prefix.program, timeout: 20000 });
      assert.equal(result.signal, null, result.output);
      assert.equal(result.code, 101, result.output);
      const line = `error while running Orvane: the shell could not be loaded: ${refusal(SHELL, damage, prefix)}`;
      const stderr = result.stderr.trimEnd().split("\n").at(-1);
      assert.ok(stderr.startsWith(line), `${stderr}\ndoes not start with\n${line}`);
      const logged = readFileSync(logFile(), "utf8").trimEnd().split("\n").at(-1);
      assert.match(logged, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d /);
      assert.equal(logged.slice(20), stderr);
    });
  }
});

describe("an HTTP module that is", () => {
  for (const damage of DAMAGE) {
    test(`${damage.name}: its request fails with the refusal, and the program answers "boot"`, async () => {
      const prefix = prefixWith(`http-${DAMAGE.indexOf(damage)}`, HTTP, damage);
      const app = await session.launch({ program: prefix.program, env: serverEnv });
      try {
        const island = await app.page("/index.html");
        const reply = await call(island, "check_update");
        assert.equal(reply.ok, false, reply.text);
        const text = `the HTTP client could not be loaded: ${refusal(HTTP, damage, prefix)}`;
        assert.ok(reply.text.startsWith(text), `${reply.text}\ndoes not start with\n${text}`);
        const boot = await call(island, "boot");
        assert.equal(boot.ok, true, boot.text);
        assert.equal(JSON.parse(boot.text).version, "1.0.2");
        assert.deepEqual([app.child.exitCode, app.child.signalCode], [null, null]);
      } finally {
        await app.stop();
      }
    });
  }
});

test("modules replaced by another build's while the program runs: its service check and update check still work", async () => {
  const prefix = prefixWith("upgraded");
  rmSync(logFile(), { force: true });
  const app = await session.launch({ program: prefix.program, env: serverEnv });
  try {
    const island = await app.page("/index.html");
    await island.evaluate(recordEvents(["integration"]));
    assert.equal((await call(island, "secret_set", { key: "vercel-token", value: "vercel_e2e_upgrade" })).ok, true);
    await waitFor(() => /trace http client loaded/.test(app.log()), { what: "the HTTP client loaded" });

    // As a package manager upgrades: each new file written beside the old one, then renamed over it.
    for (const { file } of [SHELL, HTTP]) {
      copyFileSync(join(FIXTURES, "another-build", file), join(prefix.lib, `.${file}.new`));
      renameSync(join(prefix.lib, `.${file}.new`), join(prefix.lib, file));
    }

    assert.deepEqual(await call(island, "refresh_integration", { id: "integration_vercel" }), { ok: true, text: "null" });
    const events = (await island.evaluate("window.__events.integration")).map((payload) => JSON.parse(payload));
    const refreshed = events.findLast((event) => event.id === "integration_vercel");
    assert.equal(refreshed?.error, null, JSON.stringify(events));
    assert.equal(refreshed.data.deployments[0].id, "dpl_one");
    const update = await call(island, "check_update");
    assert.equal(update.ok, true, update.text);
    assert.equal(JSON.parse(update.text).version, "1.0.3");
    assert.equal((await call(island, "boot")).ok, true);
    assert.deepEqual([app.child.exitCode, app.child.signalCode], [null, null]);
  } finally {
    await app.stop();
  }
});
