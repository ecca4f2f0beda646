// "General": auto-close time, Claude model, the island's display, start at log-on.
import { makeElement } from "../shared/elements";
import { AUTO_CLOSE_MAX, AUTO_CLOSE_MIN, autoCloseFromField } from "./auto-close";
import { section, row, makeSwitch } from "./layout";
import { modelChoices } from "./model-choices";
import type { SettingsPageState } from "./settings-model";

const SCREEN_CHOICES = [
  { id: "primary", text: "Main display" },
  { id: "cursor", text: "Display under the cursor" },
];

function dropDown(
  choices: readonly { id: string; text: string }[],
  selected: string,
  onPick: (id: string) => void,
): HTMLSelectElement {
  const select = makeElement("select");
  for (const choice of choices) {
    select.append(makeElement("option", { value: choice.id, text: choice.text }));
  }
  select.value = selected;
  select.addEventListener("change", () => onPick(select.value));
  return select;
}

export function buildGeneralSection(state: SettingsPageState, save: () => void): HTMLElement {
  const autoClose = makeElement("input", {
    type: "number",
    min: AUTO_CLOSE_MIN,
    max: AUTO_CLOSE_MAX,
    step: 1,
    class: "number",
    "aria-label": "Auto-close seconds",
  });
  autoClose.value = String(Math.round(state.settings.autoCloseInterval));
  autoClose.addEventListener("change", () => {
    const seconds = autoCloseFromField(autoClose.value);
    autoClose.value = String(seconds);
    state.settings.autoCloseInterval = seconds;
    save();
  });

  const model = dropDown(modelChoices(state.settings.model), state.settings.model, (id) => {
    state.settings.model = id;
    save();
  });
  model.setAttribute("aria-label", "Claude model");

  const screen = dropDown(SCREEN_CHOICES, state.settings.screen, (id) => {
    state.settings.screen = id;
    save();
  });
  screen.setAttribute("aria-label", "Island lives on");

  const autostart = makeSwitch(state.settings.autostart, (on) => {
    state.settings.autostart = on;
    save();
  });
  autostart.setAttribute("aria-label", "Launch at startup");

  return section(
    "General",
    row("Auto-close", autoClose, makeElement("span", { class: "hint", text: "seconds after you leave the island" })),
    row("Claude model", model),
    row("Island lives on", screen),
    row("Launch at startup", autostart),
  );
}
