// The settings page's building blocks: cards with a heading, rows with a label.
import { makeElement, type Child } from "../shared/elements";

export function section(heading: string, ...rows: Child[]): HTMLElement {
  return makeElement("section", { class: "card" }, makeElement("h2", { text: heading }), ...rows);
}

export function row(label: Child, ...controls: Child[]): HTMLElement {
  return makeElement(
    "div",
    { class: "row" },
    makeElement("div", { class: "label" }, label),
    makeElement("div", { class: "controls" }, ...controls),
  );
}

/** The switch: a button whose "on" class flips on each click and is handed to its owner. */
export function makeSwitch(on: boolean, owner: (on: boolean) => void): HTMLButtonElement {
  const button = makeElement("button", {
    type: "button",
    class: on ? "switch on" : "switch",
    role: "switch",
    "aria-checked": String(on),
  });
  button.append(makeElement("span", { class: "knob" }));
  button.addEventListener("click", () => {
    const next = !button.classList.contains("on");
    button.classList.toggle("on", next);
    button.setAttribute("aria-checked", String(next));
    owner(next);
  });
  return button;
}
