// The driver of bench-chat.sh: opens the island's chat view with real clicks,
// sends each question with a real Enter key and times it inside the page,
// from the key's arrival to the first frame after the answer joined the log;
// then runs the fake agent directly as many times with the same input.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { FAKE_AGENT, openChatView, startChatSession, typeQuestion } from "../tests/e2e/chat-session.mjs";
import { waitFor } from "../tests/e2e/harness.mjs";

const questions = Number(process.argv[2] ?? 20);

// In the page: resolves with the milliseconds from the next Enter key to the
// frame after an answer with the expected text appeared in the log.
const probe = (expected) => `(() => {
  window.__questionTime = new Promise((resolve) => {
    let start;
    const onKey = (event) => {
      if (event.key !== "Enter") return;
      start = performance.now();
      window.removeEventListener("keydown", onKey, true);
    };
    window.addEventListener("keydown", onKey, true);
    const log = document.getElementById("chat-log");
    const observer = new MutationObserver(() => {
      const answers = log.querySelectorAll(".chat-entry.assistant .chat-reply");
      if (start === undefined || answers[answers.length - 1]?.textContent !== ${JSON.stringify(expected)}) return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
    });
    observer.observe(log, { childList: true, subtree: true });
  });
})()`;

function runDirectly(folder, input) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(FAKE_AGENT, ["-p", "--output-format", "json"], {
      env: { ...process.env, FAKE_AGENT_DIR: folder },
      stdio: ["pipe", "pipe", "pipe"],
    });
    child.stdout.resume();
    child.stderr.resume();
    child.once("error", reject);
    child.once("close", () => resolve(Number(process.hrtime.bigint() - started) / 1e6));
    child.stdin.end(input);
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const chat = await startChatSession();
const program = [];
try {
  await openChatView(chat);
  for (let i = 1; i <= questions; i++) {
    // Each question resumes the last one's session, so run i answers "Answer i".
    await chat.island.evaluate(probe(`Answer ${i} from the fake agent`));
    await typeQuestion(chat, `question ${i}`);
    program.push(await waitFor(() => chat.island.evaluate("window.__questionTime"), { what: `answer ${i}` }));
  }
} finally {
  await chat.session.close();
}

const folder = mkdtempSync(join(tmpdir(), "orvane-bench-agent-"));
const direct = [];
try {
  for (let i = 1; i <= questions; i++) direct.push(await runDirectly(folder, `question ${i}`));
} finally {
  rmSync(folder, { recursive: true, force: true });
}

console.log(`${questions} questions through the running program (Enter to the answer drawn in the log):`);
console.log(`  median ${ms(median(program))}, worst ${ms(Math.max(...program))}`);
console.log(`the same fake agent run directly: median ${ms(median(direct))}`);
console.log(`added by the program per question (medians): ${ms(median(program) - median(direct))}`);
