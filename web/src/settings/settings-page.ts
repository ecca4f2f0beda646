// SettingsPage: the settings window. Starts from the fallback settings, takes
// the live record and version from "boot", then draws its sections once; later
// "settings-changed" records are merged in without redrawing, so every save
// sends the whole record as the page now knows it.
import "./settings.css";
import { Backend, onEvent } from "../bridge/page-bridge";
import { clearChildren, makeElement } from "../shared/elements";
import { buildConnectionSection } from "./connection-section";
import { buildGeneralSection } from "./general-section";
import { initialState, mergeSettings } from "./settings-model";
import { SITE_HOST } from "./site";
import { buildPrivacyHint, buildSupportSection } from "./support-section";
import { buildUpdateSection } from "./update-section";

export async function startSettingsPage(root: HTMLElement): Promise<void> {
  const state = initialState();
  const boot = await Backend.boot();
  if (boot) {
    state.settings = mergeSettings(state.settings, boot.settings);
    if (typeof boot.version === "string") state.version = boot.version;
  }
  const donationPage = await Backend.donateUrl();

  // Nothing waits for the answer; the back end stores, applies and announces it.
  const saveAll = () => void Backend.saveSettings({ ...state.settings });

  const parts = [
    makeElement("h1", { class: "title" }, "Orvane", makeElement("span", { class: "version", text: state.version })),
    buildGeneralSection(state, saveAll),
    buildConnectionSection(),
    buildUpdateSection(state, saveAll),
  ];
  if (typeof donationPage === "string" && donationPage !== "") parts.push(buildSupportSection());
  parts.push(buildPrivacyHint(SITE_HOST));
  clearChildren(root);
  root.append(...parts);

  void onEvent("settings-changed", (payload) => {
    state.settings = mergeSettings(state.settings, payload);
  });
}

const pageRoot = document.getElementById("settings-root");
if (pageRoot) void startSettingsPage(pageRoot);
