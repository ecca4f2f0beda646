// The chat view: the log, the notice line, the attachment chips and the input
// bar with the partner label. Sending is the chat flow's; this module draws
// the store and wires the input.

import { makeElement, svgIcon } from "../../shared/elements";
import type { Attachment, ChatEntry } from "../island-state";
import type { IslandView, ViewContext } from "../view-context";
import { ChatFlow } from "./chat-flow";
import { DEFAULT_PARTNER, placeholderFor, showsReplyLabels } from "./chat-history";
import { icons } from "../../icons/icons";
import { taskMark } from "../marks";
import { card, viewElement } from "./parts";

function entryElement(entry: ChatEntry, labelled: boolean): HTMLElement {
  if (entry.role === "user") {
    const files = entry.files ?? [];
    return makeElement(
      "div",
      { class: "chat-entry user", "data-entry": entry.id },
      makeElement("div", { class: "chat-bubble", text: entry.content }),
      files.length > 0
        ? makeElement(
            "div",
            { class: "chat-files" },
            svgIcon(icons.document, 10),
            makeElement("span", { text: files.join(", ") }),
          )
        : null,
    );
  }
  const colour = entry.color ?? DEFAULT_PARTNER.color;
  return makeElement(
    "div",
    { class: "chat-entry assistant", "data-entry": entry.id },
    labelled
      ? makeElement("div", { class: "chat-reply-label", style: `color: ${colour}d9`, text: entry.provider ?? "" })
      : null,
    makeElement("div", { class: "chat-reply", text: entry.content }),
  );
}

function typingIndicator(): HTMLElement {
  return makeElement(
    "div",
    { class: "chat-typing", id: "chat-typing", "aria-label": "typing" },
    makeElement("span"),
    makeElement("span"),
    makeElement("span"),
  );
}

export function buildChat(context: ViewContext, onChatResize: () => void): IslandView {
  const store = context.store;

  const log = makeElement("div", { class: "chat-log", id: "chat-log" });
  const notice = makeElement("div", { class: "chat-notice", id: "chat-notice", hidden: true });
  const chips = makeElement("div", { class: "chat-chips", id: "chat-chips", hidden: true });
  const partnerLabel = makeElement("div", { class: "chat-partner", id: "chat-partner" });
  const input = makeElement("input", {
    class: "chat-input",
    id: "chat-input",
    type: "text",
    spellcheck: "false",
    autocomplete: "off",
  });
  const sendButton = makeElement(
    "button",
    { class: "chat-send", id: "chat-send", type: "button", title: "Send", "aria-label": "Send" },
    svgIcon(icons.arrowUp, 14),
  );
  const chatCard = card(
    "washed chat-card",
    log,
    notice,
    chips,
    makeElement("div", { class: "chat-bar" }, partnerLabel, input, sendButton),
  );
  chatCard.id = "chat-card";
  const element = viewElement("prompt", chatCard);

  function focusInput(): void {
    input.focus();
  }

  const flow = new ChatFlow(context, {
    clearInput: () => {
      input.value = "";
    },
    focusInput,
    // Set at once, not at the next redraw, so the input can take the focus
    // right after the answer.
    busyChanged: (out) => {
      input.disabled = out;
    },
    resize: onChatResize,
  });
  const send = () => void flow.send(input.value);

  sendButton.addEventListener("click", send);
  // Keys typed here stay here: Escape in the input must not fold the island.
  for (const type of ["keydown", "keyup", "keypress"] as const) {
    input.addEventListener(type, (event) => event.stopPropagation());
  }
  input.addEventListener("keydown", (event) => {
    // Enter that confirms an input method's composition (Korean) is not a send.
    if (event.key !== "Enter" || event.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    send();
  });
  input.addEventListener("input", () => updatePlaceholder());

  const chipOf = new Map<number, HTMLElement>();
  let hadFiles = false;
  let partnerKey: string | null = null;
  let logKey: string | null = null;

  function chip(attachment: Attachment): HTMLElement {
    return makeElement(
      "div",
      { class: "chip new", title: attachment.source, "data-attachment": attachment.id },
      svgIcon(icons.document, 11),
      makeElement("span", { class: "chip-name", text: attachment.name }),
      makeElement(
        "button",
        {
          class: "chip-remove",
          type: "button",
          title: "Remove file",
          "aria-label": "Remove file",
          onclick: () => {
            store.removeAttachment(attachment.id);
            focusInput();
          },
        },
        svgIcon(icons.xMark, 9),
      ),
    );
  }

  function syncChips(): void {
    const present = new Set(store.attachments.map((a) => a.id));
    for (const [id, el] of chipOf) {
      if (present.has(id)) continue;
      el.remove();
      chipOf.delete(id);
    }
    chips.hidden = store.attachments.length === 0;
    let added = false;
    for (const attachment of store.attachments) {
      if (chipOf.has(attachment.id)) continue;
      const el = chip(attachment);
      chipOf.set(attachment.id, el);
      chips.append(el);
      added = true;
    }
    // New chips join at the end; scroll the row itself (not its clipped
    // ancestors, as scrollIntoView would) to show them.
    if (added) chips.scrollLeft = chips.scrollWidth;

    // The chat view is taller while files are attached.
    const hasFiles = store.attachments.length > 0;
    if (hasFiles !== hadFiles) {
      hadFiles = hasFiles;
      onChatResize();
    }
  }

  function syncPartner(): void {
    const task = store.chatPartner().task;
    const name = task?.name ?? DEFAULT_PARTNER.name;
    const colour = task?.color ?? DEFAULT_PARTNER.color;
    const key = `${name}\n${colour}`;
    if (key === partnerKey) return;
    partnerKey = key;
    partnerLabel.style.color = colour;
    partnerLabel.replaceChildren(
      taskMark(context, task?.id ?? "integration_claude", 11, colour),
      makeElement("span", { text: name }),
    );
  }

  function syncLog(): void {
    const thinking = store.stateOverride === "thinking";
    const key = `${store.chatHistory.length}:${thinking}`;
    if (key === logKey) return;
    logKey = key;
    const labelled = showsReplyLabels(store.chatHistory);
    log.replaceChildren(...store.chatHistory.map((entry) => entryElement(entry, labelled)));
    if (thinking) log.append(typingIndicator());
    log.scrollTop = log.scrollHeight;
  }

  function updatePlaceholder(): void {
    input.placeholder = placeholderFor({
      hasFiles: store.attachments.length > 0,
      inputEmpty: input.value === "",
      historyEmpty: store.chatHistory.length === 0,
      partnerName: store.chatPartner().task?.name ?? DEFAULT_PARTNER.name,
    });
  }

  function sync(): void {
    syncChips();
    const text = store.attachNotice ?? "";
    notice.textContent = text;
    notice.hidden = text === "";
    chatCard.classList.toggle("drag-over", store.fileDragOver);
    syncPartner();
    syncLog();
    updatePlaceholder();
    input.disabled = flow.questionOut;
  }

  sync();
  return {
    element,
    sync,
    focus() {
      input.focus();
      input.select();
    },
  };
}
