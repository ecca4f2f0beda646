import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { Backend, setShellPort } from "../../../src/bridge/page-bridge";
import { DropScene, type DropSceneHost } from "../../../src/island/drops/drop-scene";
import { IslandStore } from "../../../src/island/island-state";
import { FakeShell } from "../../fake-shell";

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let shell: FakeShell;
let store: IslandStore;
let now: number;
let scene: DropScene;
let host: DropSceneHost & {
  calls: string[];
  bot: { setDropReady: Mock<(ready: boolean) => void>; jump: Mock<() => void> };
};
/** The "ingest_file" answers still out, by source path. */
let copies: Map<string, ReturnType<typeof deferred<{ name: string; path: string; size: number }>>>;

beforeEach(() => {
  shell = new FakeShell(true);
  copies = new Map();
  shell.answer("ingest_file", (args) => {
    const { path } = args as { path: string };
    const copy = deferred<{ name: string; path: string; size: number }>();
    copies.set(path, copy);
    return copy.promise;
  });
  setShellPort(shell);
  store = new IslandStore();
  store.mode = "compact";
  now = 50;
  // The controller's side, as far as the drop flow sees it: leaving the drop
  // views stops the animation.
  const show = (view: string) => {
    if (view !== "upload" && view !== "uploading") scene.stop();
    store.view = view;
  };
  host = {
    store,
    backend: Backend,
    now: () => now * 1000,
    uploadLayer: document.createElement("div"),
    calls: [],
    alert(view) {
      host.calls.push(`alert ${view}`);
      // Opening the island passes through the view it opens on by default.
      if (store.mode !== "expanded") show(store.defaultView());
      store.mode = "expanded";
      show(view);
    },
    setView(view) {
      host.calls.push(`view ${view}`);
      show(view);
    },
    focusChatInput() {
      host.calls.push("focus input");
    },
    bot: { setDropReady: vi.fn<(ready: boolean) => void>(), jump: vi.fn<() => void>() },
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  scene = new DropScene(host);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const logLines = () =>
  shell.calls.filter((c) => c.cmd === "log_line").map((c) => (c.args as { message: string }).message);
const ingested = () => shell.calls.filter((c) => c.cmd === "ingest_file").map((c) => (c.args as { path: string }).path);

describe("a drag from outside the chat view", () => {
  it("enter opens the drop area with the animation; drop swallows and uploads", () => {
    store.mouseInIsland = { x: 300, y: 20 };
    scene.onDragDrop({ type: "enter", paths: ["/home/u/a.pdf", "/home/u/b.png"] });
    expect(store.fileDragOver).toBe(true);
    expect(host.bot.setDropReady).toHaveBeenLastCalledWith(true);
    expect(host.calls).toEqual(["alert upload"]);
    expect(scene.sequence.active).toBe(true);
    expect(scene.sequence.pointer).toEqual({ x: 300, y: 20 });

    scene.onDragDrop({ type: "over", position: { x: 1, y: 2 } });
    scene.onDragDrop({ type: "drop", paths: ["/home/u/a.pdf", "/home/u/b.png"] });
    expect(store.fileDragOver).toBe(false);
    expect(host.bot.setDropReady).toHaveBeenLastCalledWith(false);
    expect(store.view).toBe("uploading");
    expect(store.uploadLabel).toBe("2 files");
    expect(store.uploadProgress).toBe(0);
    expect(scene.sequence.dropped).toBe(true);
    expect(store.attachments.map((a) => a.name)).toEqual(["a.pdf", "b.png"]);
    expect(ingested()).toEqual(["/home/u/a.pdf", "/home/u/b.png"]);
    // No line for "over".
    expect(logLines()).toEqual(["drag enter 2 file(s)", "drag drop 2 file(s)"]);
  });

  it("the advance jumps at 3.7 s and opens the chat at 4.15 s", () => {
    scene.onDragDrop({ type: "enter", paths: ["/x/one.txt"] });
    scene.onDragDrop({ type: "drop", paths: ["/x/one.txt"] });
    expect(store.uploadLabel).toBe("one.txt");
    for (const [at, jumps, view] of [
      [3.69, 0, "uploading"],
      [3.71, 1, "uploading"],
      [4.14, 1, "uploading"],
      [4.16, 1, "prompt"],
    ] as const) {
      now = 50 + at;
      scene.frame(true, now * 1000);
      expect(host.bot.jump, `${at} s`).toHaveBeenCalledTimes(jumps);
      expect(store.view, `${at} s`).toBe(view);
    }
    expect(scene.active()).toBe(false);
  });

  it("a second drop of the same gesture adds no chip and ends the animation at once", () => {
    // Both drag sources report one gesture: the second enter changes nothing.
    scene.onDragDrop({ type: "enter", paths: ["/x/a.txt"] });
    scene.onDragDrop({ type: "enter", paths: ["/x/a.txt"] });
    expect(host.calls).toEqual(["alert upload"]);
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt"] });
    expect(store.view).toBe("uploading");

    scene.onDragDrop({ type: "drop", paths: ["/X/A.TXT"] });
    expect(store.attachments).toHaveLength(1);
    expect(ingested()).toHaveLength(1);
    expect(scene.active()).toBe(false);
    expect(store.view).toBe("prompt");
  });

  it("an empty drop ends the spread and shows the default view", () => {
    scene.onDragDrop({ type: "enter", paths: [] });
    scene.onDragDrop({ type: "drop", paths: [] });
    expect(host.bot.setDropReady).toHaveBeenLastCalledWith(false);
    expect(store.view).toBe("empty");
    expect(scene.active()).toBe(false);
  });

  it("enter then leave keeps the drop area, and the animation keeps following the pointer", () => {
    scene.onDragDrop({ type: "enter", paths: ["/x/a.txt"] });
    now += 1;
    scene.onDragDrop({ type: "leave" });
    expect(store.fileDragOver).toBe(false);
    expect(host.bot.setDropReady).toHaveBeenLastCalledWith(false);
    expect(store.view).toBe("upload");
    expect(scene.active()).toBe(true);
    scene.followPointer(420, 30);
    expect(scene.sequence.pointer).toEqual({ x: 420, y: 30 });
    // A second leave changes nothing.
    const notified = vi.fn();
    store.subscribe(notified);
    scene.onDragDrop({ type: "leave" });
    expect(notified).not.toHaveBeenCalled();
  });
});

describe("a drag onto the open chat view", () => {
  beforeEach(() => {
    store.mode = "expanded";
    store.view = "prompt";
  });

  it("marks the drag over the chat, attaches on drop and focuses the input, without animation", () => {
    scene.onDragDrop({ type: "enter", paths: ["/x/a.txt"] });
    expect(store.fileDragOver).toBe(true);
    scene.onDragDrop({ type: "over", position: { x: 0, y: 0 } });
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt"] });
    expect(store.fileDragOver).toBe(false);
    expect(store.attachments.map((a) => a.source)).toEqual(["/x/a.txt"]);
    expect(host.calls).toEqual(["focus input"]);
    expect(scene.active()).toBe(false);
    expect(store.view).toBe("prompt");
  });

  it("takes ten attachments at most and says so", () => {
    const paths = Array.from({ length: 11 }, (_, i) => `/x/f${i}.txt`);
    scene.onDragDrop({ type: "drop", paths });
    expect(store.attachments).toHaveLength(10);
    expect(ingested()).toEqual(paths.slice(0, 10));
    expect(store.attachNotice).toBe("최대 10개까지 첨부할 수 있어요");
  });
});

describe("the copies", () => {
  beforeEach(() => {
    store.mode = "expanded";
    store.view = "prompt";
  });

  it("keep the dropped path until the copy answers, then carry the inbox path", async () => {
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt", "/x/b.txt"] });
    expect(store.attachments.map((a) => a.path)).toEqual(["/x/a.txt", "/x/b.txt"]);

    // The second copy answers first.
    copies.get("/x/b.txt")!.resolve({ name: "b.txt", path: "/inbox/b.txt", size: 2 });
    await flush();
    expect(store.attachments.map((a) => a.path)).toEqual(["/x/a.txt", "/inbox/b.txt"]);
    copies.get("/x/a.txt")!.resolve({ name: "a.txt", path: "/inbox/a.txt", size: 1 });
    await flush();
    expect(store.attachments.map((a) => a.path)).toEqual(["/inbox/a.txt", "/inbox/b.txt"]);
  });

  it("a failure removes the chip and shows its name and the error for 2.6 s", async () => {
    vi.useFakeTimers();
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt", "/x/big.iso"] });
    copies.get("/x/big.iso")!.reject(new Error("Error:  cannot copy: No space left on device"));
    await vi.advanceTimersByTimeAsync(0);
    expect(store.attachments.map((a) => a.name)).toEqual(["a.txt"]);
    expect(store.attachNotice).toBe("big.iso: cannot copy: No space left on device");
    await vi.advanceTimersByTimeAsync(2599);
    expect(store.attachNotice).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(store.attachNotice).toBeNull();
  });

  it("answers for attachments sent or removed meanwhile are ignored", async () => {
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt", "/x/b.txt"] });
    const [a, b] = store.attachments;
    // The question went out with both, as dropped; then the list was emptied.
    store.attachments = [];
    scene.onDragDrop({ type: "drop", paths: ["/x/c.txt"] });
    store.removeAttachment(store.attachments[0].id);
    copies.get("/x/a.txt")!.resolve({ name: "a.txt", path: "/inbox/a.txt", size: 1 });
    copies.get("/x/b.txt")!.reject(new Error("cannot copy: gone"));
    copies.get("/x/c.txt")!.resolve({ name: "c.txt", path: "/inbox/c.txt", size: 1 });
    await flush();
    expect(store.attachments).toEqual([]);
    expect(store.attachNotice).toBeNull();
    expect([a.path, b.path]).toEqual(["/x/a.txt", "/x/b.txt"]);
  });

  it("fail with the bridge's own text outside the shell", async () => {
    setShellPort(new FakeShell(false));
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt"] });
    await flush();
    expect(store.attachments).toEqual([]);
    expect(store.attachNotice).toBe("a.txt: not running inside Orvane");
  });
});

describe("pause and the file picker", () => {
  it("a drag while paused writes its log lines and nothing else", () => {
    store.paused = true;
    scene.onDragDrop({ type: "enter", paths: ["/x/a.txt"] });
    scene.onDragDrop({ type: "over", position: { x: 0, y: 0 } });
    scene.onDragDrop({ type: "drop", paths: ["/x/a.txt"] });
    scene.onDragDrop({ type: "leave" });
    expect(logLines()).toEqual(["drag enter 1 file(s)", "drag drop 1 file(s)", "drag leave 0 file(s)"]);
    expect(shell.calls.map((c) => c.cmd)).toEqual(["log_line", "log_line", "log_line"]);
    expect(store.fileDragOver).toBe(false);
    expect(store.attachments).toEqual([]);
    expect(host.calls).toEqual([]);
  });

  it("a pick while paused does nothing", async () => {
    store.paused = true;
    await scene.intake.pickFile();
    expect(shell.dialogOptions).toEqual([]);
    expect(shell.calls).toEqual([]);
  });

  it("a pick is a drag's enter and drop, after its own log line", async () => {
    shell.dialogAnswer = () => Promise.resolve(["/x/a.txt", "/x/b.txt"]);
    store.fileDragOver = true;
    await scene.intake.pickFile();
    expect(logLines()).toEqual(["picked 2 file(s)", "drag enter 2 file(s)", "drag drop 2 file(s)"]);
    expect(store.view).toBe("uploading");
    expect(store.attachments).toHaveLength(2);
  });

  it("ignores a second pick while the picker is open, and a cancelled pick", async () => {
    const answer = deferred<string[] | null>();
    shell.dialogAnswer = () => answer.promise;
    const first = scene.intake.pickFile();
    await scene.intake.pickFile();
    expect(shell.dialogOptions).toHaveLength(1);
    answer.resolve(null);
    await first;
    expect(shell.calls).toEqual([]);
    expect(host.calls).toEqual([]);
  });
});
