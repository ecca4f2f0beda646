// "후원", shown only when the back end names a donation page, and the closing
// privacy hint.
import { Backend } from "../bridge/page-bridge";
import { makeElement } from "../shared/elements";
import { row, section } from "./layout";
import { privacyHint } from "./site";

export function buildSupportSection(): HTMLElement {
  return section(
    "후원",
    row(
      "계속 쓸 만하다 싶으면 다음 업데이트에 힘을 보태 주세요.",
      makeElement("button", {
        type: "button",
        class: "button primary",
        text: "후원하기",
        onclick: () => void Backend.openDonate(),
      }),
    ),
  );
}

export function buildPrivacyHint(host: string): HTMLElement {
  return makeElement("p", { class: "privacy", text: privacyHint(host) });
}
