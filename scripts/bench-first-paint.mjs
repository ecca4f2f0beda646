// Helper of bench-startup.sh: the wall-clock moment (ms since the epoch) at
// which the page whose address ends with the given text first painted, read
// from its performance timeline over Chromium's remote-debugging port.
//   node --experimental-websocket scripts/bench-first-paint.mjs PORT ENDING
const [port, ending] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const EXPRESSION = `(() => {
  const paint = performance.getEntriesByName("first-paint")[0] ?? performance.getEntriesByName("first-contentful-paint")[0];
  return paint ? performance.timeOrigin + paint.startTime : 0;
})()`;

async function evaluate(url) {
  const socket = new WebSocket(url);
  await new Promise((resolve, reject) => {
    socket.addEventListener("open", resolve, { once: true });
    socket.addEventListener("error", reject, { once: true });
  });
  const answer = new Promise((resolve) =>
    socket.addEventListener("message", (message) => resolve(JSON.parse(message.data)), { once: true }),
  );
  socket.send(JSON.stringify({ id: 1, method: "Runtime.evaluate", params: { expression: EXPRESSION, returnByValue: true } }));
  const reply = await answer;
  socket.close();
  return reply.result?.result?.value ?? 0;
}

const deadline = Date.now() + 30000;
while (Date.now() < deadline) {
  try {
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    const page = targets.find((t) => t.type === "page" && t.url.endsWith(ending));
    if (page) {
      const at = await evaluate(page.webSocketDebuggerUrl);
      if (at > 0) {
        console.log(at.toFixed(1));
        process.exit(0);
      }
    }
  } catch {}
  await sleep(50);
}
console.error(`no first paint of a page ending with ${ending}`);
process.exit(1);
