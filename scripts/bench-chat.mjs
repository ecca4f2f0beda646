// The driver of bench-chat.sh: opens the island's chat view with real clicks,
// sends each question with a real Enter key and times it inside the page,
// from the key's arrival to the first frame after the answer joined the log;
// then runs the fake agent directly as many times with the same input. The
// program runs with ORVANE_TRACE=1: its trace lines of each question tell
// where the time beside the agent's own went.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { FAKE_AGENT, openChatView, startChatSession, typeQuestion } from "../tests/e2e/chat-session.mjs";
import { waitFor } from "../tests/e2e/harness.mjs";

const questions = Number(process.argv[2] ?? 20);

// In the page: resolves with the milliseconds from the next Enter key to the
// answer with the expected text in the log, and to the frame after it.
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
      const shown = performance.now() - start;
      requestAnimationFrame(() => setTimeout(() => resolve({ shown, drawn: performance.now() - start })));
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

// The back end's trace points of one question, in the order they are passed.
const PHASES = [
  "call chat_send received",
  "chat started",
  "chat prompt ready",
  "child tree ready",
  "child started",
  "child exited",
  "child ended",
  "chat parsed",
  "call chat_send replied",
];
// What the time from one point to the next is spent on.
const STEPS = [
  "dispatch to the command's thread",
  "settings, folder, prompt",
  "locate, arguments, pipes, process tree",
  "spawn",
  "the agent running (its own time)",
  "process tree released, leaf removed",
  "output parsed",
  "reply to the main thread",
];

/** Per question, the trace points' times (ms) by phase, from the program's log. */
function questionTraces(log) {
  const traces = [];
  let current = null;
  for (const line of log.split("\n")) {
    const found = / trace (.+) ([\d.]+) ms$/.exec(line);
    if (!found || !PHASES.includes(found[1])) continue;
    if (found[1] === PHASES[0]) traces.push((current = {}));
    if (current) current[found[1]] = Number(found[2]);
  }
  return traces.filter((trace) => PHASES.every((phase) => phase in trace));
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const chat = await startChatSession({ env: { ORVANE_TRACE: "1" } });
const program = [];
let traces = [];
try {
  await openChatView(chat);
  for (let i = 1; i <= questions; i++) {
    // Each question resumes the last one's session, so run i answers "Answer i".
    await chat.island.evaluate(probe(`Answer ${i} from the fake agent`));
    await typeQuestion(chat, `question ${i}`);
    program.push(await waitFor(() => chat.island.evaluate("window.__questionTime"), { what: `answer ${i}` }));
  }
  traces = questionTraces(chat.app.log());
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

const drawn = program.map((q) => q.drawn);
const agentAlone = median(direct);
const through = median(drawn);
console.log(`${questions} questions through the running program (Enter to the answer drawn in the log):`);
console.log(`  median ${ms(through)}, worst ${ms(Math.max(...drawn))}`);
console.log(`the same fake agent run directly: median ${ms(agentAlone)}`);
console.log(`added by the program per question (medians): ${ms(through - agentAlone)}`);
console.log(`ratio to the agent alone: ${(through / agentAlone).toFixed(2)}x (goal: at most 1.25x)`);
if (program.length > 1) {
  const rest = median(drawn.slice(1));
  console.log(
    `first question: ${ms(drawn[0])}, ${(drawn[0] / rest).toFixed(2)}x the median of the others (${ms(rest)})`,
  );
}

if (traces.length === program.length) {
  // The back end's span of each question, from the call's arrival to its reply leaving.
  const span = traces.map((t) => t[PHASES.at(-1)] - t[PHASES[0]]);
  console.log("where each question's time goes (medians over the questions):");
  const rows = [
    [
      "page to back end and back (both bridge trips)",
      program.map((q, i) => q.shown - span[i]),
    ],
    ...STEPS.map((step, i) => [step, traces.map((t) => t[PHASES[i + 1]] - t[PHASES[i]])]),
    ["answer in the log to its frame drawn", program.map((q) => q.drawn - q.shown)],
  ];
  for (const [step, values] of rows) {
    console.log(`  ${ms(median(values)).padStart(9)}  ${step}  (first question ${ms(values[0])})`);
  }
} else {
  console.log(`(the trace lines of ${traces.length} of ${program.length} questions were found: no breakdown)`);
}
