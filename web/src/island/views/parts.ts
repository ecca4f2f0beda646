// Pieces several views share: the view's own element and cards.

import { makeElement } from "../../shared/elements";
import type { ContentView } from "../view-context";

/** The element a view is placed in; the controller marks the current one "on". */
export function viewElement(name: ContentView, ...children: HTMLElement[]): HTMLElement {
  return makeElement("div", { class: `view view-${name}`, id: `view-${name}`, "data-view": name }, ...children);
}

export function card(extraClass: string, ...children: (HTMLElement | SVGElement | null)[]): HTMLElement {
  return makeElement("div", { class: `card ${extraClass}` }, ...children);
}
