// "업데이트": the running version, a check on request, the download button and
// the switch of the daily check.
import { Backend, onEvent, type Release } from "../bridge/page-bridge";
import { makeElement } from "../shared/elements";
import { makeSwitch, row, section } from "./layout";
import type { SettingsPageState } from "./settings-model";
import { CHECKING_TEXT, CHECK_FAILED_TEXT, asRelease, updateRowView } from "./update-status";

export function buildUpdateSection(state: SettingsPageState, save: () => void): HTMLElement {
  const hint = makeElement("span", { class: "hint", "aria-live": "polite" });
  const download = makeElement("button", {
    type: "button",
    class: "button primary",
    text: "받기",
    hidden: true,
    onclick: () => void Backend.openUpdate(),
  });
  const show = (release: Release | null) => {
    const view = updateRowView(release);
    hint.textContent = view.hint;
    download.hidden = !view.showDownload;
  };

  const check = makeElement("button", { type: "button", class: "button", text: "지금 확인" });
  check.addEventListener("click", async () => {
    check.disabled = true;
    hint.textContent = CHECKING_TEXT;
    try {
      show(asRelease(await Backend.checkUpdate()));
    } catch {
      // The reason stays in the back end's log; the user gets one plain sentence.
      hint.textContent = CHECK_FAILED_TEXT;
    } finally {
      check.disabled = false;
    }
  });

  // A release already known, and every one found later, shows at once.
  void Backend.updateInfo().then((known) => {
    const release = asRelease(known);
    if (release) show(release);
  });
  void onEvent("update-available", (payload) => {
    const release = asRelease(payload);
    if (release) show(release);
  });

  const automatic = makeSwitch(state.settings.checkUpdates !== false, (on) => {
    state.settings.checkUpdates = on;
    save();
  });
  automatic.setAttribute("aria-label", "새 버전 자동 확인");

  // The result follows the buttons, beside them, so that it moves none of
  // them from under the pointer that pressed "지금 확인".
  const checkRow = row(`지금 버전 ${state.version}`, check, download, hint);
  checkRow.classList.add("check-row");
  return section("업데이트", checkRow, row("새 버전 자동 확인", automatic));
}
