// The chat bench times, with one probe, the island's chat view and its floor
// (bench/chat-floor.html): the question typed into one input, the answer
// marked for its paint where it joins one log. Both pages must take the
// question and show the answer where the probe looks, or the bench would time
// different things on either side.
import { describe, expect, it, vi } from "vitest";
import floorPage from "../../../bench/chat-floor.html?raw";
import mark from "../../../tests/data/chat-answer-mark.json";
import { buildChat } from "../../src/island/views/chat";
import { fakeContext, settle } from "../island/views/fake-context";

const answerInLog = () => [...document.querySelectorAll(`#${mark.log} ${mark.answer}`)].at(-1)?.textContent;

function pressEnter(input: HTMLInputElement, text: string): void {
  input.value = text;
  input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
}

describe("the chat bench's answer mark", () => {
  it("is where the island's chat view shows the answer", async () => {
    const { shell, context } = fakeContext();
    shell.answer("chat_send", () => ({ text: "Answer 1 from the fake agent" }));
    const view = buildChat(context, () => {});
    document.body.replaceChildren(view.element);
    pressEnter(document.getElementById(mark.input) as HTMLInputElement, "question 1");
    await settle();
    view.sync();
    expect(answerInLog()).toBe("Answer 1 from the fake agent");
  });

  it("is where the floor's page shows the answer its channel gives at once", async () => {
    // The page's script, over a web channel whose one object answers at once.
    const handlers: ((text: string) => void)[] = [];
    const floor = {
      answered: { connect: (handler: (text: string) => void) => handlers.push(handler) },
      ask: (question: string) => handlers.forEach((handler) => handler(`Answer to ${question}`)),
    };
    const page = new DOMParser().parseFromString(floorPage, "text/html");
    document.body.replaceWith(document.importNode(page.body, true));
    const script = [...document.querySelectorAll("script")].map((s) => s.textContent).join("\n");
    const channel = function (_transport: unknown, ready: (c: unknown) => void) {
      ready({ objects: { floor } });
    };
    // Its canvas is not drawn here: no frame comes.
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const noFrames = () => 0;
    new Function("QWebChannel", "qt", "requestAnimationFrame", script)(channel, { webChannelTransport: {} }, noFrames);
    await settle();

    pressEnter(document.getElementById(mark.input) as HTMLInputElement, "question 1");
    await settle();
    expect(answerInLog()).toBe("Answer to question 1");
  });
});
