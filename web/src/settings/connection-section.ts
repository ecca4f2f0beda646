// "AI 연결": reopens the setup window.
import { Backend } from "../bridge/page-bridge";
import { makeElement } from "../shared/elements";
import { row, section } from "./layout";

export function buildConnectionSection(): HTMLElement {
  return section(
    "AI 연결",
    row(
      "Claude · ChatGPT · Cursor · Copilot",
      makeElement("button", {
        type: "button",
        class: "button",
        text: "다시 설정…",
        onclick: () => void Backend.openSetupWindow(),
      }),
    ),
  );
}
