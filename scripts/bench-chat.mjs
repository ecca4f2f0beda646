// The driver of bench-chat.sh: opens the island's chat view with real clicks,
// sends each question with a real Enter key and times it inside the page,
// from the key's arrival to the first frame after the answer joined the log.
// After each question, while the program waits for the next, the fake agent
// runs directly with that run's arguments and input: the yardstick, under the
// same load. The program runs with ORVANE_TRACE=1: its trace lines of each
// question tell where the time beside the agent's own went.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { FAKE_AGENT, openChatView, startChatSession, typeQuestion } from "../tests/e2e/chat-session.mjs";
import { waitFor } from "../tests/e2e/harness.mjs";

const questions = Number(process.argv[2] ?? 20);

// In the page: resolves with the milliseconds from the next Enter key to the
// answer with the expected text in the log ("shown"), to the presentation of
// the frame that first paints it ("drawn", from the browser's element timing:
// the answer is marked before that frame paints; the next frame where none
// comes) and to the end of the next frame after it joined the log
// ("nextFrame", the measure of earlier runs, kept to compare with them).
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
    const result = {};
    const settle = () => {
      if (result.drawn === undefined || result.nextFrame === undefined) return;
      longs.disconnect();
      const meanwhile = long.filter((e) => e.startTime >= start && e.startTime < start + result.drawn);
      result.longTasks = meanwhile.reduce((sum, e) => sum + e.duration, 0);
      resolve(result);
    };
    const painted = new PerformanceObserver((list) => {
      const entry = list.getEntries().find((e) => e.identifier === "bench-answer");
      if (!entry) return;
      painted.disconnect();
      result.drawn = (entry.renderTime || entry.loadTime) - start;
      settle();
    });
    painted.observe({ type: "element", buffered: false });
    // The page's long tasks (50 ms or more: its frames among them) meanwhile.
    const long = [];
    const longs = new PerformanceObserver((list) => long.push(...list.getEntries()));
    longs.observe({ type: "longtask" });
    const observer = new MutationObserver(() => {
      const answer = [...log.querySelectorAll(".chat-entry.assistant .chat-reply")].at(-1);
      if (start === undefined || answer?.textContent !== ${JSON.stringify(expected)}) return;
      observer.disconnect();
      answer.setAttribute("elementtiming", "bench-answer");
      result.shown = performance.now() - start;
      setTimeout(() => {
        if (result.drawn !== undefined) return;
        painted.disconnect();
        result.drawn = result.nextFrame ?? performance.now() - start;
        settle();
      }, 2000);
      requestAnimationFrame(() =>
        setTimeout(() => {
          result.nextFrame = performance.now() - start;
          settle();
        }),
      );
    });
    observer.observe(log, { childList: true, subtree: true });
  });
})()`;

function runDirectly(folder, { args, stdin: input }) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(FAKE_AGENT, args, {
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

// Resolves once the island's height has not changed for half a second: the
// first question is not asked while the panel still grows to the chat view.
async function islandAtRest(island) {
  let last = null;
  let since = Date.now();
  await waitFor(
    async () => {
      const height = await island.evaluate(`document.getElementById("island").getBoundingClientRect().height`);
      if (height !== last) [last, since] = [height, Date.now()];
      return Date.now() - since >= 500;
    },
    { what: "the island at rest", interval: 50 },
  );
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const chat = await startChatSession({ env: { ORVANE_TRACE: "1" } });
const folder = mkdtempSync(join(tmpdir(), "orvane-bench-agent-"));
const program = [];
const direct = [];
let traces = [];
try {
  await openChatView(chat);
  await islandAtRest(chat.island);
  for (let i = 1; i <= questions; i++) {
    // Each question resumes the last one's session, so run i answers "Answer i".
    await chat.island.evaluate(probe(`Answer ${i} from the fake agent`));
    await typeQuestion(chat, `question ${i}`);
    program.push(await waitFor(() => chat.island.evaluate("window.__questionTime"), { what: `answer ${i}` }));
    direct.push(await runDirectly(folder, chat.agent.run(i)));
  }
  traces = questionTraces(chat.app.log());
} finally {
  await chat.session.close();
  rmSync(folder, { recursive: true, force: true });
}

const drawn = program.map((q) => q.drawn);
const agentAlone = median(direct);
const through = median(drawn);
console.log(`${questions} questions through the running program (Enter to the frame that paints the answer):`);
console.log(`  median ${ms(through)}, worst ${ms(Math.max(...drawn))}`);
console.log(`the same fake agent run directly (same arguments and input, between the questions): median ${ms(agentAlone)}`);
console.log(`added by the program per question (medians): ${ms(through - agentAlone)}`);
console.log(`ratio to the agent alone: ${(through / agentAlone).toFixed(2)}x (goal: at most 1.25x)`);
const late = median(program.map((q) => q.nextFrame));
console.log(`  (to the end of the frame after the answer joined the log, as measured before: ${(late / agentAlone).toFixed(2)}x)`);
if (program.length > 1) {
  // The agent's own time grows with each run (it counts its runs), so the
  // first question is judged by what the program adds to it.
  const added = drawn.map((value, i) => value - direct[i]);
  const rest = median(added.slice(1));
  console.log(
    `first question: ${ms(added[0])} added, beside a median of ${ms(rest)} for the others (${(added[0] - rest).toFixed(1)} ms more)`,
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
    ["answer in the log to the frame that paints it", program.map((q) => q.drawn - q.shown)],
    ["(of all that: the page's long tasks, 50 ms or more each)", program.map((q) => q.longTasks)],
  ];
  rows.push(["(the agent run directly, the yardstick)", direct]);
  for (const [step, values] of rows) {
    console.log(`  ${ms(median(values)).padStart(9)}  ${step}  (first question ${ms(values[0])})`);
  }
} else {
  console.log(`(the trace lines of ${traces.length} of ${program.length} questions were found: no breakdown)`);
}
