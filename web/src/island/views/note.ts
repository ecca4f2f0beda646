// The note view: the text of the last failed question.

import { makeElement } from "../../shared/elements";
import type { IslandView, ViewContext } from "../view-context";
import { card, viewElement } from "./parts";

export function buildNote(context: ViewContext): IslandView {
  const message = makeElement("div", { class: "title note-message", id: "note-message" });
  const element = viewElement("note", card("note-card", message));
  function sync(): void {
    const text = context.store.noteMessage ?? "";
    if (message.textContent !== text) message.textContent = text;
  }
  sync();
  return { element, sync };
}
