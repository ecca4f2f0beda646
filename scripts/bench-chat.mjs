// The driver of bench-chat.sh: opens the island's chat view with real clicks,
// sends each question with a real Enter key and times it inside the page,
// from the key's arrival to the first frame after the answer joined the log.
// After each question, while the program waits for the next, the fake agent
// runs directly with that run's arguments and input: the yardstick of the
// agent's own time, under the same load. The program runs with
// ORVANE_TRACE=1: its trace lines of each question tell where the time beside
// the agent's own went. Before and after the program, the engine's floor:
// chat_floor_webview (bench/chat-floor.html) answering at once through its
// web channel, on both drawing paths, timed by the same probe and keys.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { FAKE_AGENT, openChatView, startChatSession, typeQuestion } from "../tests/e2e/chat-session.mjs";
import { PageConnection, freePort, startSession, waitFor } from "../tests/e2e/harness.mjs";

const questions = Number(process.argv[2] ?? 20);
const floorProgram = process.env.ORVANE_CHAT_FLOOR;
const floorPage = fileURLToPath(new URL("../bench/chat-floor.html", import.meta.url));
// Where both pages show the answer and take the question (a test holds both pages to it).
const mark = JSON.parse(readFileSync(new URL("../tests/data/chat-answer-mark.json", import.meta.url), "utf8"));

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
    const log = document.getElementById(${JSON.stringify(mark.log)});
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
      const answer = [...log.querySelectorAll(${JSON.stringify(mark.answer)})].at(-1);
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

/**
 * The floor on one drawing path: chat_floor_webview on a display of its own,
 * asked the questions as the program is (typed, then a real Enter key), each
 * timed by the same probe. Gives the probe's results.
 */
async function floorRun(software) {
  const session = await startSession();
  try {
    const port = await freePort();
    const root = process.getuid() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: "1" } : {};
    const env = session.environment({ QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...root });
    const args = software ? ["--software", floorPage] : [floorPage];
    const child = spawn(floorProgram, args, { env, stdio: "ignore", detached: true });
    session.processes.push(child);
    const window = await waitFor(
      async () => (await session.x("xdotool", "search", "--onlyvisible", "--name", "^Chat floor$")).trim(),
      { timeout: 30000, what: "the floor's window" },
    );
    const target = await waitFor(
      async () =>
        (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()).find(
          (t) => t.type === "page" && t.url.endsWith("chat-floor.html"),
        ),
      { timeout: 30000, what: "the floor's page" },
    );
    const page = await PageConnection.open(target.webSocketDebuggerUrl);
    try {
      await waitFor(() => page.evaluate("window.floorReady === true"), { what: "the floor's channel" });
      await session.x("xdotool", "windowfocus", "--sync", window.split("\n")[0]);
      const results = [];
      for (let i = 1; i <= questions; i++) {
        const question = `question ${i}`;
        await page.evaluate(probe(`Answer to ${question}`));
        await session.x("xdotool", "type", "--delay", "5", question);
        await waitFor(async () => (await page.evaluate(`document.getElementById(${JSON.stringify(mark.input)}).value`)) === question, {
          what: `the floor's input holding ${question}`,
        });
        await session.x("xdotool", "key", "Return");
        results.push(await waitFor(() => page.evaluate("window.__questionTime"), { what: `the floor's answer ${i}` }));
      }
      return results;
    } finally {
      page.close();
    }
  } finally {
    await session.close();
  }
}

/** Both drawing paths' runs, software first. */
async function floorRuns() {
  return { software: await floorRun(true), opengl: await floorRun(false) };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const floorBefore = await floorRuns();
const chat = await startChatSession({ env: { ORVANE_TRACE: "1" } });
const folder = mkdtempSync(join(tmpdir(), "orvane-bench-agent-"));
const program = [];
const direct = [];
let traces = [];
let programLog = "";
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
  programLog = chat.app.log();
  traces = questionTraces(programLog);
} finally {
  await chat.session.close();
  rmSync(folder, { recursive: true, force: true });
}
const floorAfter = await floorRuns();

const drawn = program.map((q) => q.drawn);
const agentAlone = median(direct);
const through = median(drawn);
const added = through - agentAlone;
console.log(`${questions} questions through the running program (Enter to the frame that paints the answer):`);
console.log(`  median ${ms(through)}, worst ${ms(Math.max(...drawn))}`);
console.log(`the same fake agent run directly (same arguments and input, between the questions): median ${ms(agentAlone)}`);
console.log(`added by the program per question (medians): ${ms(added)}`);
console.log(`  (ratio to the agent alone: ${(through / agentAlone).toFixed(2)}x; to the end of the frame after the answer`);
console.log(`  joined the log, as measured before: ${(median(program.map((q) => q.nextFrame)) / agentAlone).toFixed(2)}x)`);

// The floor: per drawing path, the median over the runs before and after the program.
const paths = [
  ["software", "software drawing path"],
  ["opengl", "OpenGL drawing path"],
];
console.log(`the engine's floor: the minimal window answering at once through its web channel, Enter to the`);
console.log(`paint of the answer, a 168 px canvas redrawn every frame beside it (${questions} questions before and after):`);
const floors = {};
for (const [key, name] of paths) {
  const before = floorBefore[key].map((q) => q.drawn);
  const after = floorAfter[key].map((q) => q.drawn);
  floors[key] = median([...before, ...after]);
  const first = median([before[0] - median(before.slice(1)), after[0] - median(after.slice(1))]);
  console.log(
    `  ${`${name}:`.padEnd(23)} ${ms(floors[key]).padStart(9)}  (${ms(median(before))} then ${ms(median(after))}; first question ${first >= 0 ? "+" : ""}${first.toFixed(1)} ms)`,
  );
}
const [floorKey, floorName] = paths.reduce((low, path) => (floors[path[0]] < floors[low[0]] ? path : low));
const floor = floors[floorKey];
const programPath = /drawing path: (\w+)/.exec(programLog)?.[1];
console.log(`  floor: ${ms(floor)}, the ${floorName}${programPath ? ` (the program took the ${programPath} path)` : ""}`);
console.log(`added by the program over the floor: ${(added / floor).toFixed(2)}x (goal: at most 1.25x)`);
if (program.length > 1) {
  // The agent's own time grows with each run (it counts its runs) and moves
  // with the machine's load, so the first question is judged by what the
  // program adds to it: its time less the agent's own run inside the program
  // where the trace has it, else less the run beside it.
  const own = (t) => t["child exited"] - t["child started"];
  const addedEach =
    traces.length === program.length ? drawn.map((value, i) => value - own(traces[i])) : drawn.map((value, i) => value - direct[i]);
  const rest = median(addedEach.slice(1));
  console.log(
    `first question: ${ms(addedEach[0])} added, beside a median of ${ms(rest)} for the others (${(addedEach[0] - rest).toFixed(1)} ms more; goal: at most 16.7 ms)`,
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
  // The floor's own two parts, on its lower path, beside the program's.
  const floorQuestions = [...floorBefore[floorKey], ...floorAfter[floorKey]];
  rows.push(["(the floor: Enter to the answer in the log)", floorQuestions.map((q) => q.shown)]);
  rows.push(["(the floor: answer in the log to the frame that paints it)", floorQuestions.map((q) => q.drawn - q.shown)]);
  for (const [step, values] of rows) {
    console.log(`  ${ms(median(values)).padStart(9)}  ${step}  (first question ${ms(values[0])})`);
  }
} else {
  console.log(`(the trace lines of ${traces.length} of ${program.length} questions were found: no breakdown)`);
}
