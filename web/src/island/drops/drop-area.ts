// The drop area ("upload"): a flat card whose whole area opens the file
// picker, framed by a marching, breathing dashed line. While a file is
// dragged over the island it glows green from below.

import { makeElement } from "../../shared/elements";
import type { IslandStore } from "../island-state";
import { DROP_TAGS, DROP_TITLE } from "./upload-canvas";
import "./drops.css";

const SVG_NS = "http://www.w3.org/2000/svg";

export interface DropAreaContext {
  readonly store: IslandStore;
  pickFile(): void;
}

export interface DropAreaView {
  element: HTMLElement;
  sync(): void;
}

function dashedFrame(): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("class", "drop-frame");
  svg.setAttribute("aria-hidden", "true");
  const rect = document.createElementNS(SVG_NS, "rect");
  rect.setAttribute("width", "100%");
  rect.setAttribute("height", "100%");
  rect.setAttribute("rx", "20");
  rect.setAttribute("ry", "20");
  svg.append(rect);
  return svg;
}

export function buildDropArea(context: DropAreaContext): DropAreaView {
  const { store } = context;
  const button = makeElement(
    "button",
    { type: "button", class: "drop-area", "aria-label": DROP_TITLE, onclick: () => context.pickFile() },
    dashedFrame(),
    makeElement("span", { class: "drop-glow" }),
    makeElement(
      "span",
      { class: "drop-text" },
      makeElement("span", { class: "drop-title", text: DROP_TITLE }),
      makeElement("span", { class: "drop-tags" }, ...DROP_TAGS.map((tag) => makeElement("span", { text: tag }))),
    ),
  );
  return {
    element: button,
    sync() {
      button.classList.toggle("drag-over", store.fileDragOver);
    },
  };
}
