// The running program with a fake Claude Code on PATH, and the few user
// actions the chat's end-to-end test and bench share: open the island's chat
// view with real clicks and send a question with real key presses.
import { chmodSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { recordEvents, startSession, waitFor } from "./harness.mjs";

/** The fake agent: answers at once and records every run (tests/fixtures/chat_agent.sh). */
export const FAKE_AGENT = fileURLToPath(new URL("../fixtures/chat_agent.sh", import.meta.url));

// The island window's top-left corner on the 1920 x 1080 screen (scale 1).
const ORIGIN = { x: 600, y: 0 };

/** An environment as `env -0` writes it, as an object. */
export function readEnvironment(file) {
  const entries = readFileSync(file, "utf8").split("\0").filter(Boolean);
  return Object.fromEntries(entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
}

/** The records of the fake agent's runs in `folder`, and its answering mode. */
export class FakeAgent {
  constructor(folder) {
    this.folder = folder;
    mkdirSync(folder, { recursive: true });
  }

  mode(mode) {
    writeFileSync(join(this.folder, "mode"), mode);
  }

  runs() {
    try {
      return readdirSync(join(this.folder, "runs")).length;
    } catch {
      return 0;
    }
  }

  /** The n-th run (from 1): its arguments, its standard input and its environment. */
  run(n) {
    const dir = join(this.folder, "runs", String(n));
    const args = readFileSync(join(dir, "args"), "utf8").split("\0").slice(0, -1);
    return { args, stdin: readFileSync(join(dir, "stdin"), "utf8"), env: readEnvironment(join(dir, "env")) };
  }
}

/**
 * A session whose program finds the fake agent as "claude" on PATH; set up
 * already, with a long auto-close time. Resolves once the island rests as
 * its pill after the greeting. `env`: more variables for the program.
 */
export async function startChatSession({ env = {} } = {}) {
  const session = await startSession();
  const settings = join(session.folders.roaming, "Orvane");
  mkdirSync(settings, { recursive: true });
  writeFileSync(
    join(settings, "settings.json"),
    JSON.stringify({
      soundEnabled: false,
      soundVolume: 0.12,
      autoCloseInterval: 30,
      absenceInterval: 180,
      activeIntegrations: [],
      screen: "primary",
      autostart: false,
      setupDone: true,
    }),
  );
  const bin = join(session.root, "bin");
  mkdirSync(bin);
  symlinkSync(FAKE_AGENT, join(bin, "claude"));
  // The link opener: records its environment in xdg-open.env.
  const opened = join(session.root, "xdg-open.env");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nenv -0 > '${opened}.tmp' && mv '${opened}.tmp' '${opened}'\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  const agent = new FakeAgent(join(session.root, "agent"));

  const app = await session.launch({
    env: { PATH: `${bin}:${process.env.PATH}`, FAKE_AGENT_DIR: agent.folder, ...env },
  });
  const island = await app.page("/index.html");
  const problems = await island.watchProblems();
  await island.evaluate(recordEvents(["cursor"]));
  // The greeting first, then the pill it leaves (288 x 32).
  await waitFor(() => island.evaluate(`document.getElementById("greeting-canvas")?.classList.contains("on")`), {
    timeout: 30000,
    what: "the greeting",
  });
  await waitFor(
    () =>
      island.evaluate(`(() => {
        const s = document.getElementById("island").style;
        return parseFloat(s.width) === 288 && parseFloat(s.height) === 32;
      })()`),
    { timeout: 30000, what: "the pill after the greeting" },
  );
  return { session, app, island, problems, agent, opened };
}

/**
 * The screen point at the centre of the element with that id, once the
 * element is what the page finds there and it has stopped moving (the panel
 * grows with a spring).
 */
export async function centreOf(island, id) {
  let last = null;
  return waitFor(
    async () => {
      const box = await island.evaluate(`(() => {
        const el = document.getElementById(${JSON.stringify(id)});
        const r = el.getBoundingClientRect();
        const x = r.x + r.width / 2, y = r.y + r.height / 2;
        return { x, y, hit: r.width > 0 && el.contains(document.elementFromPoint(x, y)) };
      })()`);
      const steady = box.hit && last && last.x === box.x && last.y === box.y;
      last = box;
      return steady ? { x: Math.round(ORIGIN.x + box.x), y: Math.round(ORIGIN.y + box.y) } : null;
    },
    { what: `#${id} in place`, interval: 150 },
  );
}

// The screen point the pointer was last moved to by clickOn.
let pointer = null;

/**
 * A real click on the element. The window lets the pointer through until the
 * island's watcher has seen it over the island, so the press waits until the
 * page has heard of the pointer at that point. `input` runs xdotool where
 * the user's pointer is (the session's display unless told).
 */
export async function clickOn({ session, island, input = (...args) => session.x("xdotool", ...args) }, id) {
  const { x, y } = await centreOf(island, id);
  if (pointer?.x !== x || pointer?.y !== y) {
    const seen = await island.evaluate("window.__events.cursor.length");
    await input("mousemove", String(x), String(y));
    await waitFor(
      async () =>
        (await island.evaluate(`window.__events.cursor.slice(${seen}).map((p) => JSON.parse(p))`)).some(
          (c) => Math.round(c.x) === x - ORIGIN.x && Math.round(c.y) === y - ORIGIN.y,
        ),
      { what: `the pointer at ${x}, ${y}` },
    );
    pointer = { x, y };
  }
  await input("click", "1");
}

const viewOn = (island, name) => island.evaluate(`document.getElementById("view-${name}")?.classList.contains("on") === true`);

/** Opens the panel with a click on the pill, then the chat view with a click on its tab. */
export async function openChatView(chat) {
  const { island } = chat;
  const height = () => island.evaluate(`document.getElementById("island").getBoundingClientRect().height`);
  if ((await height()) < 100) {
    await clickOn(chat, "island");
    await waitFor(async () => (await height()) > 100, { what: "the panel" });
  }
  await clickOn(chat, "tab-ask");
  await waitFor(() => viewOn(island, "prompt"), { what: "the chat view" });
  // The view takes the keyboard focus for its input by itself.
  await waitFor(() => island.evaluate(`document.activeElement?.id === "chat-input"`), {
    what: "the chat input focused",
  });
}

/**
 * Types the question into the chat input and presses Enter: ASCII as real key
 * presses, other text through the protocol's text insertion (as an input
 * method would deliver it).
 */
export async function typeQuestion(chat, text, { korean = false } = {}) {
  const { session, island } = chat;
  if (!(await viewOn(island, "prompt"))) await openChatView(chat);
  await waitFor(() => island.evaluate(`!document.getElementById("chat-input").disabled`), {
    what: "the chat input enabled",
  });
  if (!(await island.evaluate(`document.activeElement?.id === "chat-input"`))) await clickOn(chat, "chat-input");
  if (korean) {
    await island.send("Input.insertText", { text });
  } else {
    await session.x("xdotool", "type", "--delay", "5", text);
  }
  await waitFor(async () => (await island.evaluate(`document.getElementById("chat-input").value`)) === text, {
    what: `the input holding ${JSON.stringify(text)}`,
  });
  await session.x("xdotool", "key", "Return");
}
