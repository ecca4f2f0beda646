// The island on sway's XWayland, driven with sway's own input: sway's window
// manager for XWayland keeps no window above the others, so the island
// bypasses it; it takes no keyboard when it starts, and the keys typed into
// its chat view reach its input, with a Wayland window (weston's terminal)
// focused before, without the island folding meanwhile.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";

import { clickOn as clickThrough } from "./chat-session.mjs";
import { recordCommands, recordEvents, startSession, waitFor } from "./harness.mjs";

let session;
after(async () => {
  await session?.close();
});

// A click through sway's own input.
const clickOn = (island, id) => clickThrough({ session, island, input: (...args) => session.input(...args) }, id);

const viewOn = (island, name) =>
  island.evaluate(`document.getElementById("view-${name}")?.classList.contains("on") === true`);

test("the chat takes sway's keys after a click, not at start, and stays open while the user types", async () => {
  session = await startSession({ sway: true });
  const folder = join(session.folders.roaming, "Orvane");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "settings.json"), JSON.stringify({
    soundEnabled: false, soundVolume: 0.12, autoCloseInterval: 60, absenceInterval: 180,
    activeIntegrations: [], screen: "primary", autostart: false, setupDone: true,
  }));
  // A Wayland window that has the keyboard when the island starts.
  const terminal = session.start("weston-terminal", "--shell=/bin/sh");
  await waitFor(async () => /weston/.test(await swayTree()), { what: "the terminal mapped" });

  const app = await session.launch();
  const island = await app.page("/index.html");
  await island.evaluate(recordEvents(["cursor"]));
  await island.evaluate(recordCommands(["set_collapsed", "focus_window"]));
  assert.match(app.log(), /the island window places itself/);
  await waitFor(() => island.evaluate(`(() => {
    const s = document.getElementById("island").style;
    return parseFloat(s.width) === 288 && parseFloat(s.height) === 32;
  })()`), { timeout: 30000, what: "the pill after the greeting" });
  await session.swayShot("sway-pill");
  assert.equal(await island.evaluate("document.hasFocus()"), false, "the island took the keyboard at start");
  assert.match(await swaySeatFocus(), /weston/, "sway's keyboard left with the terminal");

  await clickOn(island, "island");
  await waitFor(async () => (await island.evaluate(
    `document.getElementById("island").getBoundingClientRect().height`)) > 100, { what: "the panel" });
  await clickOn(island, "tab-ask");
  await waitFor(() => viewOn(island, "prompt"), { what: "the chat view" });
  await waitFor(() => island.evaluate(`document.activeElement?.id === "chat-input" && document.hasFocus()`), {
    what: "the chat input with the keyboard",
  });
  const question = "typed on sway";
  await session.input("type", "--delay", "20", question);
  await waitFor(async () => (await island.evaluate(`document.getElementById("chat-input").value`)) === question, {
    what: "the typed text in the chat input",
  });
  await session.swayShot("sway-chat-typed");
  // Still open a second later by the page's own clock, without a fold.
  await island.evaluate("new Promise((resolve) => setTimeout(resolve, 1000))");
  assert.ok(await viewOn(island, "prompt"), "the chat view stays");
  const sent = await island.evaluate("window.__commands");
  assert.deepEqual(sent.filter(([c]) => c === "set_collapsed"), [], "the island folded");
  // The fold to the pill after the greeting let go of a focus never taken;
  // the chat view asked for it once and kept it.
  const asked = sent.filter(([c]) => c === "focus_window").map(([, a]) => a.focused);
  assert.deepEqual(asked.slice(asked.indexOf(true)), [true], `focus_window: ${asked}`);
  terminal.kill("SIGTERM");
});

async function swayTree() {
  return swaymsg("get_tree");
}

// The name of the window that has sway's keyboard.
async function swaySeatFocus() {
  const tree = JSON.parse(await swaymsg("get_tree"));
  const focused = [];
  const walk = (node) => {
    if (node.focused) focused.push(node.app_id ?? node.name ?? "");
    for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) walk(child);
  };
  walk(tree);
  return focused.join(" ");
}

function swaymsg(type) {
  return session.swaymsg("-t", type);
}
