// The empty view: shown while no partner is in the task list.

import { makeElement } from "../../shared/elements";
import type { IslandView, ViewContext } from "../view-context";
import { card, viewElement } from "./parts";

export function buildEmpty(context: ViewContext): IslandView {
  const element = viewElement(
    "empty",
    card(
      "empty-card",
      makeElement(
        "div",
        { class: "empty-text" },
        makeElement("div", { class: "title", text: "Nothing running right now." }),
        makeElement("div", { class: "subtitle", text: "Drop a file or window, or ask me anything." }),
      ),
      makeElement("button", {
        class: "primary-button",
        id: "empty-ask",
        type: "button",
        text: "Ask Claude",
        onclick: () => context.setView("prompt"),
      }),
    ),
  );
  return { element, sync: () => {} };
}
