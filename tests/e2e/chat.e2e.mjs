// The chat in the running program: questions typed into the island's chat
// view reach a fake Claude Code on PATH, which records its arguments and
// standard input and answers at once; its answers appear in the log, the
// conversation is resumed, a lost session is asked again fresh and a failure
// shows its text in the note view. Real clicks and key presses (xdotool);
// Korean text through the remote-debugging protocol's text insertion. The
// Codex and Copilot CLIs the setup installed into ~/.local are reached after a
// restart whose PATH lacks ~/.local/bin.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";

import { openChatView, readEnvironment, startChatSession, typeQuestion } from "./chat-session.mjs";
import { bridgeCall, startSession, waitFor } from "./harness.mjs";

let chat;

// The user's own engine switches, and a Wayland display named, so that the
// program sets its own QT_QPA_PLATFORM; on Xvfb it also leaves OpenGL out.
const USERS_FLAGS = "--orvane-users-own-switch";

before(async () => {
  chat = await startChatSession({
    env: { QTWEBENGINE_CHROMIUM_FLAGS: USERS_FLAGS, WAYLAND_DISPLAY: "orvane-no-such-display" },
  });
  await openChatView(chat);
});

after(async () => {
  await chat?.session.close();
});

const replies = () =>
  chat.island.evaluate(
    `[...document.querySelectorAll("#chat-log .chat-entry.assistant .chat-reply")].map((e) => e.textContent)`,
  );

async function askAndAwait(text, { korean = false } = {}) {
  const before = (await replies()).length;
  await typeQuestion(chat, text, { korean });
  await waitFor(async () => (await replies()).length > before, { what: `the answer to ${JSON.stringify(text)}` });
  return (await replies()).at(-1);
}

test("a question typed in the chat view is answered in the log", async () => {
  assert.equal(await askAndAwait("hello agent"), "Answer 1 from the fake agent");
  const run = chat.agent.run(1);
  // A fresh Claude question without history or files is the bare query.
  assert.equal(run.stdin, "hello agent");
  assert.ok(!run.args.includes("--resume"), run.args.join(" "));
  assert.equal(run.args[0], "-p");
  assert.equal(
    await chat.island.evaluate(`document.querySelector("#chat-log .chat-entry.user .chat-bubble").textContent`),
    "hello agent",
  );
  await chat.island.screenshot("chat-answer");
});

test("the next question resumes the conversation with the bare query", async () => {
  assert.equal(await askAndAwait("두 번째 질문이에요", { korean: true }), "Answer 2 from the fake agent");
  const run = chat.agent.run(2);
  assert.equal(run.args[run.args.indexOf("--resume") + 1], "session-1");
  assert.equal(run.stdin, "두 번째 질문이에요");
  await chat.island.screenshot("chat-resumed");
});

test("a session the agent lost is asked again fresh, with the conversation so far", async () => {
  chat.agent.mode("lose");
  assert.equal(await askAndAwait("third question"), "Answer 4 from the fake agent");
  const lost = chat.agent.run(3);
  assert.equal(lost.args[lost.args.indexOf("--resume") + 1], "session-2");
  const retry = chat.agent.run(4);
  assert.ok(!retry.args.includes("--resume"), retry.args.join(" "));
  assert.ok(retry.stdin.startsWith("Earlier in this conversation (for context):\nUser: hello agent\n"), retry.stdin);
  assert.ok(retry.stdin.includes("User: 두 번째 질문이에요\n"), retry.stdin);
  assert.ok(retry.stdin.endsWith("\nNew message:\nthird question"), retry.stdin);
  chat.agent.mode("answer");
});

test("a failing agent shows its text in the note view", async () => {
  chat.agent.mode("fail");
  await typeQuestion(chat, "fourth question");
  await waitFor(() => chat.island.evaluate(`document.getElementById("view-note").classList.contains("on")`), {
    what: "the note view",
  });
  assert.equal(
    await chat.island.evaluate(`document.getElementById("note-message").textContent`),
    "Claude Code 오류: the fake agent broke down",
  );
  await chat.island.screenshot("chat-note");
  chat.agent.mode("answer");
});

test("a repeated key in a record of the call is refused", async () => {
  const args =
    '{"provider":"claude","query":"q","context":null,"files":[],' +
    '"history":[{"role":"user","content":"x","role":"assistant"}]}';
  assert.deepEqual(await chat.island.evaluate(bridgeCall("call", "chat_send", args)), {
    ok: false,
    text: "invalid args `history` for command `chat_send`: duplicate field `role`",
  });
});

// What the program sets for its own web engine stays with it: an agent and
// the link opener get the user's own values, and none of the program's.
test("children get the user's environment, not the program's engine settings", async () => {
  const log = chat.app.log();
  assert.match(log, /drawing path: software, the X server offers no direct rendering/);
  assert.match(log, /QT_QPA_PLATFORM=xcb/);
  assert.deepEqual(await chat.island.evaluate(bridgeCall("call", "open_url", JSON.stringify({ url: "https://x.example/" }))), {
    ok: true,
    text: "null",
  });
  const opener = await waitFor(() => existsSync(chat.opened) && readEnvironment(chat.opened), { what: "the opener's environment" });
  for (const [what, env] of [["the agent", chat.agent.run(1).env], ["the link opener", opener]]) {
    assert.equal(env.QTWEBENGINE_CHROMIUM_FLAGS, USERS_FLAGS, what);
    assert.equal(env.WAYLAND_DISPLAY, "orvane-no-such-display", what);
    for (const name of ["QT_XCB_GL_INTEGRATION", "QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX"]) {
      assert.equal(env[name], undefined, `${what}: ${name}`);
    }
  }
});

test("the way the runs' processes are kept together is logged once", () => {
  const lines = chat.app.log().split("\n").filter((line) => line.includes("process trees: "));
  assert.equal(lines.length, 1, lines.join("\n"));
});

test("the island page reported no problems", () => {
  assert.deepEqual(chat.problems, []);
});

// A stand-in laid out as the setup's `npm install --global --prefix ~/.local`
// leaves a package: the program in the package, linked from ~/.local/bin. It
// records its arguments and prints what the real CLI prints for an answer.
function installLikeTheSetup(home, name, packagePath, answer) {
  const local = join(home, ".local");
  const program = join(local, "lib", "node_modules", packagePath);
  mkdirSync(dirname(program), { recursive: true });
  writeFileSync(program, `#!/bin/sh\nprintf '%s ' "$@" >> '${local}/${name}.calls'\necho >> '${local}/${name}.calls'\ncat > /dev/null\n${answer}`);
  chmodSync(program, 0o755);
  mkdirSync(join(local, "bin"), { recursive: true });
  symlinkSync(join("..", "lib", "node_modules", packagePath), join(local, "bin", name));
  return join(local, `${name}.calls`);
}

test("the Codex and Copilot CLIs the setup installed are found and asked after a restart without ~/.local/bin on PATH", async () => {
  const session = await startSession();
  try {
    const home = session.folders.home;
    const codexCalls = installLikeTheSetup(home, "codex", "@openai/codex/bin/codex.js",
      `echo '{"type":"thread.started","thread_id":"t-1"}'\necho '{"type":"item.completed","item":{"type":"agent_message","text":"Codex here"}}'\n`);
    const copilotCalls = installLikeTheSetup(home, "copilot", "@github/copilot/npm-loader.js",
      `echo '{"type":"assistant.message","data":{"content":"Copilot here","phase":"final_answer"}}'\necho '{"type":"result","sessionId":"c-1"}'\n`);
    const settings = join(session.folders.roaming, "Orvane");
    mkdirSync(settings, { recursive: true });
    writeFileSync(join(settings, "settings.json"), JSON.stringify({ setupDone: true, soundEnabled: false }));
    const path = process.env.PATH.split(":").filter((folder) => !folder.startsWith(home)).join(":");

    // The run that installed them had ~/.local/bin on its PATH; the next start
    // (autostart, the menu) has the system's PATH only.
    for (const PATH of [`${join(home, ".local", "bin")}:${path}`, path]) {
      const app = await session.launch({ env: { PATH } });
      const island = await app.page("/index.html");
      const call = (command, args) => island.evaluate(bridgeCall("call", command, JSON.stringify(args)));
      for (const ai of ["chatgpt", "copilot"]) {
        assert.deepEqual(await call("setup_installed", { ai }), { ok: true, text: "true" }, `${ai} with PATH=${PATH}`);
      }
      await app.stop();
    }

    const app = await session.launch({ env: { PATH: path } });
    const island = await app.page("/index.html");
    const ask = (provider) =>
      island.evaluate(bridgeCall("call", "chat_send", JSON.stringify({ provider, query: "hello", context: null, files: [], history: [] })));
    assert.deepEqual(await ask("chatgpt"), { ok: true, text: JSON.stringify({ text: "Codex here" }) });
    assert.deepEqual(await ask("copilot"), { ok: true, text: JSON.stringify({ text: "Copilot here" }) });
    assert.match(readFileSync(codexCalls, "utf8"), /^exec --skip-git-repo-check --json /);
    assert.match(readFileSync(copilotCalls, "utf8"), /^-p [\s\S]*hello/);
  } finally {
    await session.close();
  }
});
