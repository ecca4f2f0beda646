// An AI's mark: its brand mark in its colour on a dark rounded square.
import { makeElement, svgIcon } from "../shared/elements";
import { brandIcons } from "../icons/brand-icons";
import type { SetupAi } from "./setup-ais";

export function aiMark(ai: SetupAi, size: 52 | 44 | 30): HTMLElement {
  const mark = makeElement("span", {
    class: "ai-mark",
    title: ai.name,
    style: `width: ${size}px; height: ${size}px`,
  });
  mark.append(svgIcon(brandIcons[ai.mark], Math.round(size * 0.52), { fill: ai.color }));
  return mark;
}
