// The header: three tabs on the left and the gear on the right, each showing
// its view; the tab of the current view is drawn selected.

import { makeElement, svgIcon } from "../../shared/elements";
import type { ContentView, IslandView, ViewContext } from "../view-context";
import { icons } from "../../icons/icons";

interface Tab {
  readonly name: string;
  readonly id: string;
  readonly icon: string;
  readonly shows: ContentView;
  /** The views in which the tab is drawn selected. */
  readonly selectedIn: readonly string[];
}

const TABS: readonly Tab[] = [
  { name: "Overview", id: "tab-overview", icon: icons.house, shows: "overview", selectedIn: ["overview", "empty"] },
  { name: "Ask", id: "tab-ask", icon: icons.bubble, shows: "prompt", selectedIn: ["prompt"] },
  { name: "Drop", id: "tab-drop", icon: icons.plus, shows: "upload", selectedIn: ["upload"] },
];

export function buildHeader(context: ViewContext): IslandView {
  const tabs = TABS.map((tab) => {
    const button = makeElement(
      "button",
      {
        class: "island-tab",
        id: tab.id,
        type: "button",
        title: tab.name,
        "aria-label": tab.name,
        onclick: () => context.setView(tab.shows),
      },
      svgIcon(tab.icon, 13),
    );
    return { tab, button };
  });
  const gear = makeElement("button", {
    class: "island-gear",
    id: "tab-settings",
    type: "button",
    title: "Settings",
    "aria-label": "Settings",
    onclick: () => context.setView("settings"),
  });
  const element = makeElement(
    "div",
    { class: "island-header", id: "island-header" },
    makeElement("div", { class: "island-tabs" }, ...tabs.map((t) => t.button)),
    gear,
  );

  let gearFilled: boolean | null = null;
  function sync(): void {
    const view = context.store.view;
    for (const { tab, button } of tabs) {
      const selected = tab.selectedIn.includes(view);
      button.classList.toggle("selected", selected);
      button.setAttribute("aria-pressed", String(selected));
    }
    const onSettings = view === "settings";
    gear.classList.toggle("selected", onSettings);
    gear.setAttribute("aria-pressed", String(onSettings));
    if (gearFilled !== onSettings) {
      gearFilled = onSettings;
      gear.replaceChildren(svgIcon(onSettings ? icons.gearFilled : icons.gear, 14));
    }
  }
  sync();
  return { element, sync };
}
