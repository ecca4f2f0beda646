import { describe, expect, it, vi } from "vitest";
import { buildChat } from "../../../src/island/views/chat";
import { buildEmpty } from "../../../src/island/views/empty";
import { SUMMARY_PROMPT } from "../../../src/island/views/chat-history";
import { fakeContext, sent, settle } from "./fake-context";

const ALL_OFF = { claude: "off", chatgpt: "off", cursor: "off", copilot: "off" };

function chatView(connections: Record<string, string> = {}) {
  const fake = fakeContext(connections);
  const resize = vi.fn();
  const view = buildChat(fake.context, resize);
  document.body.replaceChildren(view.element);
  const $ = <T extends Element = HTMLElement>(sel: string) => view.element.querySelector(sel) as T;
  const input = $<HTMLInputElement>("#chat-input");
  const type = (text: string) => {
    input.value = text;
    input.dispatchEvent(new Event("input"));
  };
  const press = (key: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
    input.dispatchEvent(event);
    return event;
  };
  return { ...fake, view, resize, input, type, press, $ };
}

/** Answers "chat_send" when the test says so. */
function heldAnswers(shell: ReturnType<typeof fakeContext>["shell"]) {
  const pending: { resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
  shell.answer("chat_send", () => new Promise((resolve, reject) => pending.push({ resolve, reject })));
  return pending;
}

describe("sending a question", () => {
  it("sends nothing for Enter on an empty input without files, and the summary prompt with files", async () => {
    const { shell, store, view, press, type } = chatView();
    shell.answer("chat_send", () => ({ text: "요약" }));
    type("   ");
    expect(press("Enter").defaultPrevented).toBe(true);
    await settle();
    expect(sent(shell, "chat_send")).toEqual([]);

    store.addAttachments(["/home/u/a.txt", "/home/u/b.pdf"]);
    // The first copy came back from the inbox; the second is still on its way.
    store.attachments[0].path = "/inbox/a.txt";
    view.sync();
    press("Enter");
    await settle();
    expect(sent(shell, "chat_send")).toEqual([
      {
        provider: "claude",
        query: SUMMARY_PROMPT,
        context: null,
        files: [
          { name: "a.txt", path: "/inbox/a.txt" },
          { name: "b.pdf", path: "/home/u/b.pdf" },
        ],
        history: [],
      },
    ]);
    expect(store.attachments).toEqual([]);
    expect(store.chatHistory[0]).toEqual({
      id: 1,
      role: "user",
      content: SUMMARY_PROMPT,
      files: ["a.txt", "b.pdf"],
      paths: ["/inbox/a.txt", "/home/u/b.pdf"],
    });
  });

  it("keeps one question out at a time, with the input disabled until the answer", async () => {
    const { shell, store, context, view, input, type, press, resize, $ } = chatView();
    const pending = heldAnswers(shell);
    store.setFocus("chat_chatgpt");
    type("  첫 질문  ");
    press("Enter");
    expect(input.value).toBe("");
    expect(input.disabled).toBe(true);
    expect(store.stateOverride).toBe("thinking");
    view.sync();
    expect($("#chat-typing")).not.toBeNull();

    type("second");
    press("Enter");
    $<HTMLButtonElement>("#chat-send").click();
    await settle();
    expect(sent(shell, "chat_send")).toHaveLength(1);
    expect(sent(shell, "chat_send")[0]).toMatchObject({ provider: "chatgpt", query: "첫 질문" });

    pending[0].resolve({ text: "답\n두 줄" });
    await settle();
    expect(input.disabled).toBe(false);
    expect(document.activeElement).toBe(input);
    expect(store.stateOverride).toBeNull();
    expect(store.chatHistory[1]).toEqual({
      id: 2,
      role: "assistant",
      content: "답\n두 줄",
      provider: "ChatGPT",
      color: "#10A37F",
    });
    expect(resize).toHaveBeenCalledTimes(2);
    expect(context.setView).not.toHaveBeenCalled();
    view.sync();
    expect($("#chat-typing")).toBeNull();
    expect($(".chat-reply").textContent).toBe("답\n두 줄");

    // The next question carries the conversation so far.
    type("second");
    press("Enter");
    await settle();
    expect(sent(shell, "chat_send")[1]).toMatchObject({
      query: "second",
      history: [
        { role: "user", content: "첫 질문" },
        { role: "assistant", content: "답\n두 줄", provider: "ChatGPT" },
      ],
    });
  });

  it("opens the web chat of a partner not run in the app, keeping the input and the files", async () => {
    const { shell, store, context, input, type, press } = chatView(ALL_OFF);
    expect(store.tasks).toEqual([]);
    const empty = buildEmpty(context);
    (empty.element.querySelector("#empty-ask") as HTMLButtonElement).click();
    expect(context.setView).toHaveBeenCalledWith("prompt");

    store.addAttachments(["/a.txt"]);
    type("hello");
    press("Enter");
    await settle();
    expect(sent(shell, "open_web_chat")).toEqual([{ provider: "claude" }]);
    expect(sent(shell, "chat_send")).toEqual([]);
    expect(input.value).toBe("hello");
    expect(input.disabled).toBe(false);
    expect(store.attachments).toHaveLength(1);
    expect(store.chatHistory).toEqual([]);
  });

  it.each([
    ["expanded", "note", null],
    ["compact", "prompt", "note"],
  ] as const)("shows a failure while %s in the note (view %s, resume %s)", async (mode, view, resume) => {
    const { shell, store, context, input, type, press } = chatView();
    shell.answer("chat_send", () => {
      throw new Error("Error:  Claude Code is not installed");
    });
    store.mode = mode;
    store.view = "prompt";
    store.addAttachments(["/a.txt"]);
    type("q");
    press("Enter");
    await settle();
    expect(store.noteMessage).toBe("Claude Code is not installed");
    expect(store.view).toBe(view);
    expect(store.resumeView).toBe(resume);
    expect(context.setView).toHaveBeenCalledTimes(mode === "expanded" ? 1 : 0);
    expect(store.stateOverride).toBeNull();
    expect(input.disabled).toBe(false);
    // The history keeps the question; the files sent with it are gone.
    expect(store.chatHistory.map((e) => e.content)).toEqual(["q"]);
    expect(store.attachments).toEqual([]);
  });
});

describe("the log", () => {
  it("labels replies only once a second partner has answered", async () => {
    const { shell, store, view, type, press, $ } = chatView();
    shell.answer("chat_send", (args) => ({ text: `re: ${(args as { query: string }).query}` }));
    const ask = async (text: string) => {
      type(text);
      press("Enter");
      await settle();
      view.sync();
    };
    await ask("one");
    await ask("two");
    expect(view.element.querySelectorAll(".chat-reply-label")).toHaveLength(0);
    store.setFocus("chat_copilot");
    await ask("three");
    const labels = [...view.element.querySelectorAll(".chat-reply-label")].map((l) => [
      l.textContent,
      (l as HTMLElement).style.color,
    ]);
    expect(labels).toEqual([
      ["Claude", "rgba(217, 119, 87, 0.85)"],
      ["Claude", "rgba(217, 119, 87, 0.85)"],
      ["Copilot", "rgba(137, 87, 229, 0.85)"],
    ]);
    expect($(".chat-entry.user .chat-bubble").textContent).toBe("one");
  });

  it("draws the files a question carried under its bubble", () => {
    const { store, view, $ } = chatView();
    store.chatHistory.push({ id: 1, role: "user", content: "q", files: ["a.txt", "b.png"], paths: ["/a", "/b"] });
    view.sync();
    expect($(".chat-files").textContent).toBe("a.txt, b.png");
  });
});

describe("the input bar", () => {
  it("keeps its keys to itself and leaves a composing Enter alone", async () => {
    const { shell, type, press } = chatView();
    const pageKeys = vi.fn();
    document.addEventListener("keydown", pageKeys);
    type("안녕");
    expect(press("Enter", { isComposing: true }).defaultPrevented).toBe(false);
    press("Escape");
    await settle();
    document.removeEventListener("keydown", pageKeys);
    expect(pageKeys).not.toHaveBeenCalled();
    expect(sent(shell, "chat_send")).toEqual([]);
  });

  it.each([
    [[], "", [], "Ask Claude…"],
    [["/a.txt"], "", [], "Ask about the files, or press Enter for a summary…"],
    [["/a.txt"], "typed", [], "Ask Claude…"],
    [[], "", ["earlier"], "Continue…"],
  ])("placeholder with files %j, input %j, history %j: %s", (files, text, history, placeholder) => {
    const { store, view, input, type } = chatView();
    store.addAttachments(files);
    history.forEach((content, i) => store.chatHistory.push({ id: i + 1, role: "user", content }));
    view.sync();
    type(text);
    expect(input.placeholder).toBe(placeholder);
  });

  it("names the focused partner, or Claude without a partner task", () => {
    const { store, view, $ } = chatView();
    store.setFocus("chat_search");
    view.sync();
    expect($("#chat-partner").textContent).toBe("검색");
    expect($("#chat-partner").style.color).toBe("rgb(32, 184, 205)");

    const none = chatView(ALL_OFF);
    expect(none.$("#chat-partner").textContent).toBe("Claude");
    expect(none.$("#chat-partner").style.color).toBe("rgb(217, 119, 87)");
  });
});

describe("chips and the notice", () => {
  it("follow the attachments, re-aim the height on the first and the last, and remove on click", () => {
    const { store, view, input, resize, $ } = chatView();
    const chips = () => [...view.element.querySelectorAll(".chip")];
    expect($("#chat-chips").hidden).toBe(true);

    store.addAttachments(["/docs/one.pdf", "C:\\two.txt"]);
    view.sync();
    expect(chips().map((c) => [c.textContent, c.getAttribute("title")])).toEqual([
      ["one.pdf", "/docs/one.pdf"],
      ["two.txt", "C:\\two.txt"],
    ]);
    const first = chips()[0];
    store.addAttachments(["/three.md"]);
    view.sync();
    expect(chips()[0]).toBe(first);
    expect(resize).toHaveBeenCalledTimes(1);

    document.body.append(view.element);
    for (const chip of chips()) (chip.querySelector(".chip-remove") as HTMLButtonElement).click();
    expect(store.attachments).toEqual([]);
    expect(document.activeElement).toBe(input);
    view.sync();
    expect(chips()).toEqual([]);
    expect($("#chat-chips").hidden).toBe(true);
    expect(resize).toHaveBeenCalledTimes(2);
  });

  it("shows the notice while set and outlines the card during a file drag", () => {
    const { store, view, $ } = chatView();
    store.attachNotice = "최대 10개까지 첨부할 수 있어요";
    store.fileDragOver = true;
    view.sync();
    expect($("#chat-notice").hidden).toBe(false);
    expect($("#chat-notice").textContent).toBe("최대 10개까지 첨부할 수 있어요");
    expect($("#chat-card").classList.contains("drag-over")).toBe(true);
    store.attachNotice = null;
    store.fileDragOver = false;
    view.sync();
    expect($("#chat-notice").hidden).toBe(true);
    expect($("#chat-card").classList.contains("drag-over")).toBe(false);
  });
});
