// The settings page: starts from the fallback settings until the back end answers.
import "./settings.css";
import { invokeQuiet, onEvent } from "../bridge/page-bridge";
import { fallbackSettings } from "../island/island-state";

const root = document.getElementById("root");
const heading = document.createElement("h1");
heading.textContent = "Settings";
root?.append(heading);

let settings = { ...fallbackSettings };
void invokeQuiet<{ settings?: typeof fallbackSettings }>("boot").then((info) => {
  if (info?.settings) settings = { ...settings, ...info.settings };
});
void onEvent("settings-changed", (payload) => {
  if (payload && typeof payload === "object") settings = { ...settings, ...payload };
});
