// Pieces several views share: the view's own element, cards and task marks.

import { makeElement, svgIcon } from "../../bridge/elements";
import type { ContentView, ViewContext } from "../view-context";
import { markOf } from "./marks";

/** How long after a partner pick a new mark still plays its pop. */
export const PICK_POP_MS = 380;

/** The element a view is placed in; the controller marks the current one "on". */
export function viewElement(name: ContentView, ...children: HTMLElement[]): HTMLElement {
  return makeElement("div", { class: `view view-${name}`, id: `view-${name}`, "data-view": name }, ...children);
}

export function card(extraClass: string, ...children: (HTMLElement | SVGElement | null)[]): HTMLElement {
  return makeElement("div", { class: `card ${extraClass}` }, ...children);
}

/**
 * A task's mark in its colour. Created within a moment of a partner pick, it
 * pops (the style sheet leaves the pop out for reduced motion).
 */
export function taskMark(context: ViewContext, taskId: string | null, size: number, colour: string): HTMLElement {
  const picked = context.now() - context.store.partnerPickedAt < PICK_POP_MS;
  const mark = makeElement("span", { class: picked ? "mark pop" : "mark", style: `color: ${colour}` });
  mark.append(svgIcon(markOf(taskId), size));
  return mark;
}
