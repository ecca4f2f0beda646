import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fallbackSettings } from "../../src/bridge/page-bridge";
import { IslandStore, isChatTask, store } from "../../src/island/island-state";
import { cursorMarkColour, partnerColours } from "../../src/shared/partner-colours";

function storeWith(connections: Record<string, string>): IslandStore {
  const s = new IslandStore();
  s.settings.connections = connections;
  return s;
}

const names = (s: IslandStore) => s.tasks.map((t) => t.name);

describe("the partners' tasks", () => {
  it("each, focused, is the chat partner with its provider and command line", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    const partners = s.tasks.map((t) => {
      s.setFocus(t.id);
      const partner = s.chatPartner();
      expect(partner.task).toBe(t);
      return [t.name, partner.provider, partner.cli];
    });
    expect(partners).toEqual([
      ["Claude", "claude", "claude -p"],
      ["ChatGPT", "chatgpt", "codex exec"],
      ["Cursor", "cursor", "cursor-agent -p · ask"],
      ["검색", "search", "claude -p · web search"],
      ["Copilot", "copilot", "copilot -p"],
    ]);
  });

  it("take their partner's colour from the shared table, Cursor's task the mark colour", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    for (const t of s.tasks) {
      s.setFocus(t.id);
      const { provider } = s.chatPartner();
      expect(t.color, t.name).toBe(provider === "cursor" ? cursorMarkColour : partnerColours[provider]);
    }
  });

  it("are the chat tasks; services and the table's inherited keys are not", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    for (const t of s.tasks) expect(isChatTask(t.id), t.id).toBe(true);
    expect(isChatTask("integration_n8n")).toBe(false);
    expect(isChatTask("constructor")).toBe(false);
    expect(isChatTask(null)).toBe(false);
  });

  it("the shared store starts as described, from a copy of the fallback settings", () => {
    expect(store).toBeInstanceOf(IslandStore);
    expect(store.mode).toBe("hidden");
    expect(store.view).toBe("overview");
    expect(store.focusId).toBeNull();
    expect(store.partnerPickedAt).toBe(-Infinity);
    expect(store.uploadDuration).toBe(2.4);
    expect(store.uploadLabel).toBe("file");
    expect(store.nextAttachmentId).toBe(1);
    expect(store.settings).toEqual(fallbackSettings);
    const s = new IslandStore();
    s.settings.connections.claude = "off";
    s.settings.activeIntegrations.push("integration_stripe");
    expect(fallbackSettings.connections).toEqual({});
    expect(fallbackSettings.activeIntegrations).toHaveLength(4);
  });
});

describe("loadIntegrationTasks", () => {
  const cases: { name: string; connections: Record<string, string>; tasks: string[]; focus: string }[] = [
    {
      name: "fresh install",
      connections: {},
      tasks: ["Claude", "ChatGPT", "Cursor", "검색", "Copilot"],
      focus: "integration_claude",
    },
    {
      name: "Claude on the web",
      connections: { claude: "web" },
      tasks: ["Claude", "ChatGPT", "Cursor", "Copilot"],
      focus: "chat_chatgpt",
    },
    {
      name: "every partner on the web",
      connections: { claude: "web", chatgpt: "web", cursor: "web", copilot: "web" },
      tasks: ["Claude", "ChatGPT", "Cursor", "Copilot"],
      focus: "integration_claude",
    },
    {
      name: "Claude off takes the search partner with it",
      connections: { claude: "off" },
      tasks: ["ChatGPT", "Cursor", "Copilot"],
      focus: "chat_chatgpt",
    },
    {
      name: "a search key is never read",
      connections: { search: "off" },
      tasks: ["Claude", "ChatGPT", "Cursor", "검색", "Copilot"],
      focus: "integration_claude",
    },
    {
      name: "mixed",
      connections: { chatgpt: "off", copilot: "web", cursor: "something" },
      tasks: ["Claude", "Cursor", "검색", "Copilot"],
      focus: "integration_claude",
    },
    {
      name: "everything off",
      connections: { claude: "off", chatgpt: "off", cursor: "off", copilot: "off" },
      tasks: [],
      focus: "integration_claude",
    },
  ];

  it.each(cases)("$name", ({ connections, tasks, focus }) => {
    const s = storeWith(connections);
    const notified = vi.fn();
    s.subscribe(notified);
    s.loadIntegrationTasks();
    expect(names(s)).toEqual(tasks);
    expect(s.focusId).toBe(focus);
    expect(notified).toHaveBeenCalledTimes(1);
    for (const t of s.tasks) {
      expect(t.state).toBe("idle");
      expect(t.steps).toEqual([]);
      expect(t.pillBadge).toBeUndefined();
    }
  });

  it("with everything off the island is empty and the partner is Claude without a task", () => {
    const s = storeWith({ claude: "off", chatgpt: "off", cursor: "off", copilot: "off" });
    s.loadIntegrationTasks();
    expect(s.focusTask()).toBeNull();
    expect(s.defaultView()).toBe("empty");
    expect(s.effectiveState()).toBe("idle");
    expect(s.chatPartner()).toEqual({ task: null, provider: "claude", cli: "claude -p" });
  });

  it("moves the focus off a partner turned to the web and does not move it back", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    s.setFocus("chat_gemini");
    expect(s.focusId).toBe("chat_gemini");

    s.settings = { ...s.settings, connections: { cursor: "web" } };
    s.loadIntegrationTasks();
    expect(names(s)).toEqual(["Claude", "ChatGPT", "Cursor", "검색", "Copilot"]);
    expect(s.focusId).toBe("integration_claude");

    s.settings = { ...s.settings, connections: { cursor: "app" } };
    s.loadIntegrationTasks();
    expect(s.focusId).toBe("integration_claude");
  });

  it("keeps the focus on a partner that still runs in the app", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    s.setFocus("chat_copilot");
    s.settings.connections = { claude: "web", chatgpt: "off" };
    s.loadIntegrationTasks();
    expect(names(s)).toEqual(["Claude", "Cursor", "Copilot"]);
    expect(s.focusId).toBe("chat_copilot");
  });

  it("keeps the state, steps and badge of tasks that stay", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    const copilot = s.tasks.find((t) => t.id === "chat_copilot")!;
    copilot.state = "finished";
    copilot.steps = ["Done", "2 new"];
    copilot.pillBadge = "finished";
    s.settings.connections = { chatgpt: "off" };
    s.loadIntegrationTasks();
    s.settings.connections = {};
    s.loadIntegrationTasks();
    expect(names(s)).toEqual(["Claude", "ChatGPT", "Cursor", "검색", "Copilot"]);
    expect(s.tasks.find((t) => t.id === "chat_copilot")).toBe(copilot);
    expect(copilot).toMatchObject({ state: "finished", steps: ["Done", "2 new"], pillBadge: "finished" });
    expect(s.tasks.find((t) => t.id === "chat_chatgpt")!.state).toBe("idle");
  });
});

describe("store operations", () => {
  it("subscribe and notify call back in order until removed", () => {
    const s = new IslandStore();
    const order: string[] = [];
    const offA = s.subscribe(() => order.push("a"));
    s.subscribe(() => order.push("b"));
    s.notify();
    offA();
    s.notify();
    expect(order).toEqual(["a", "b", "b"]);
  });

  it("focus, partner, state and the other tasks", () => {
    const s = storeWith({});
    s.loadIntegrationTasks();
    const notified = vi.fn();
    s.subscribe(notified);

    s.setFocus("chat_nothing");
    expect(s.focusId).toBe("integration_claude");
    expect(notified).not.toHaveBeenCalled();

    const search = s.tasks.find((t) => t.id === "chat_search")!;
    search.pillBadge = "error";
    search.state = "error";
    s.setFocus("chat_search");
    expect(notified).toHaveBeenCalledTimes(1);
    expect(search.pillBadge).toBeUndefined();
    expect(s.focusTask()).toBe(search);
    expect(s.effectiveState()).toBe("error");
    s.stateOverride = "thinking";
    expect(s.effectiveState()).toBe("thinking");
    expect(s.chatPartner()).toEqual({ task: search, provider: "search", cli: "claude -p · web search" });
    expect(s.otherTasks().map((t) => t.name)).toEqual(["Claude", "ChatGPT", "Cursor", "Copilot"]);
    expect(s.defaultView()).toBe("overview");
  });

  it("connectionOf reads the claude key for search and defaults to app", () => {
    const s = storeWith({ claude: "web", search: "off", copilot: "off" });
    expect(s.connectionOf("search")).toBe("web");
    expect(s.connectionOf("claude")).toBe("web");
    expect(s.connectionOf("copilot")).toBe("off");
    expect(s.connectionOf("chatgpt")).toBe("app");
  });
});

describe("attachments", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const eleven = Array.from({ length: 11 }, (_, i) => `/home/u/file${i + 1}.txt`);

  it("eleven files add ten and raise the limit notice for 2.6 s", () => {
    const s = new IslandStore();
    const added = s.addAttachments(eleven);
    expect(added.map((a) => a.id)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(s.attachments).toHaveLength(10);
    expect(s.attachments[0]).toEqual({
      id: 1,
      name: "file1.txt",
      source: "/home/u/file1.txt",
      path: "/home/u/file1.txt",
    });
    expect(s.attachNotice).toBe("최대 10개까지 첨부할 수 있어요");
    vi.advanceTimersByTime(2599);
    expect(s.attachNotice).not.toBeNull();
    const notified = vi.fn();
    s.subscribe(notified);
    vi.advanceTimersByTime(1);
    expect(s.attachNotice).toBeNull();
    expect(notified).toHaveBeenCalledTimes(1);

    expect(s.addAttachments(eleven.slice(0, 10))).toEqual([]);
    expect(s.attachNotice).toBeNull();
    expect(s.attachments).toHaveLength(10);
  });

  it("paths that differ only in letter case are the same attachment", () => {
    const s = new IslandStore();
    const added = s.addAttachments(["C:\\Users\\U\\Report.PDF", "c:\\users\\u\\report.pdf"]);
    expect(added).toHaveLength(1);
    expect(s.addAttachments(["C:\\USERS\\U\\REPORT.PDF"])).toEqual([]);
    expect(s.attachments).toHaveLength(1);
    expect(s.attachNotice).toBeNull();
  });

  it("names come from the last component, or file when it is empty", () => {
    const s = new IslandStore();
    const added = s.addAttachments(["/tmp/dir/", "C:\\data\\", "C:\\x\\y.txt", "a/b\\c.md", "plain", ""]);
    expect(added.map((a) => a.name)).toEqual(["file", "file", "y.txt", "c.md", "plain", "file"]);
  });

  it("ids keep counting after removals and removal notifies", () => {
    const s = new IslandStore();
    const [a, b] = s.addAttachments(["/a", "/b"]);
    const notified = vi.fn();
    s.subscribe(notified);
    s.removeAttachment(a.id);
    expect(notified).toHaveBeenCalledTimes(1);
    expect(s.attachments).toEqual([b]);
    expect(s.addAttachments(["/a"])[0].id).toBe(3);
  });

  it("a new notice restarts the 2.6 s", () => {
    const s = new IslandStore();
    s.showAttachNotice("first");
    vi.advanceTimersByTime(2000);
    s.showAttachNotice("second");
    vi.advanceTimersByTime(2000);
    expect(s.attachNotice).toBe("second");
    vi.advanceTimersByTime(600);
    expect(s.attachNotice).toBeNull();
  });
});
