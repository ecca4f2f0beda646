// The quick settings: the auto-close delay and the way to the settings window.

import { makeElement, svgIcon } from "../../shared/elements";
import type { IslandView, ViewContext } from "../view-context";
import { icons } from "../../icons/icons";
import { card, viewElement } from "./parts";

export const AUTO_CLOSE_CHOICES = [10, 15, 30] as const;

export function buildQuickSettings(context: ViewContext): IslandView {
  const label = makeElement("span", { class: "auto-close-label", id: "auto-close-label" });
  const choices = AUTO_CLOSE_CHOICES.map((seconds) =>
    makeElement("button", {
      class: "auto-close-choice",
      id: `auto-close-${seconds}`,
      type: "button",
      text: `${seconds}s`,
      onclick: () => context.setAutoClose(seconds),
    }),
  );
  const element = viewElement(
    "settings",
    card(
      "settings-card",
      makeElement(
        "div",
        { class: "settings-row" },
        svgIcon(icons.timer, 12),
        label,
        makeElement("div", { class: "auto-close-choices" }, ...choices),
      ),
      makeElement(
        "div",
        { class: "settings-row end" },
        makeElement("button", {
          class: "link-button settings-link",
          id: "open-settings",
          type: "button",
          text: "Settings…",
          onclick: () => context.openSettingsWindow(),
        }),
      ),
    ),
  );

  function sync(): void {
    const current = context.store.settings.autoCloseInterval;
    label.textContent = `Auto-close · ${Math.round(current)}s`;
    AUTO_CLOSE_CHOICES.forEach((seconds, i) => choices[i].classList.toggle("current", seconds === current));
  }
  sync();
  return { element, sync };
}
