// Draws the wizard from its model: the top line with the bot, the step bar,
// the step's card and the foot with its buttons.
import { clearChildren, makeElement } from "../shared/elements";
import { Backend } from "../bridge/page-bridge";
import { aiMark } from "./ai-mark";
import { cardButtons, connectionLabel, setupAis, statusLine, type CardAction, type SetupAi } from "./setup-ais";
import { LAST_STEP, type Wizard } from "./wizard";

type ButtonKind = "primary" | "secondary" | "link";

function button(text: string, kind: ButtonKind, onclick: () => void, disabled = false) {
  return makeElement("button", {
    type: "button",
    class: `button ${kind}`,
    text,
    onclick,
    disabled,
  });
}

function introductionCard(): HTMLElement {
  return makeElement(
    "section",
    { class: "card intro" },
    makeElement(
      "div",
      { class: "intro-marks" },
      ...setupAis.map((ai) =>
        makeElement("div", { class: "intro-mark" }, aiMark(ai, 52), makeElement("span", { text: ai.name })),
      ),
    ),
    makeElement("p", {
      text: "Orvane는 화면 위에서 여러 AI를 바로 불러 쓰는 앱이에요. 먼저 쓰고 있는 AI 계정을 연결해 주세요.",
    }),
    makeElement("p", {
      text: "AI마다 [연결하기]를 누르면 Orvane가 공식 프로그램을 알아서 설치하고 로그인 창을 띄워 줘요. 로그인만 하면 끝이에요. Orvane는 무료예요.",
    }),
    makeElement("p", {
      class: "small",
      text: "요금제가 없는 AI는 웹으로 쓰거나 건너뛸 수 있어요. 나중에 트레이 아이콘의 'AI 연결 설정'에서 언제든 바꿀 수 있어요.",
    }),
  );
}

function aiCard(wizard: Wizard, ai: SetupAi): HTMLElement {
  const status = wizard.statusOf(ai.id);
  const line = statusLine(status, ai, wizard.errors[ai.id] ?? "");
  const run: Record<CardAction, () => void> = {
    connect: () => void wizard.connectAi(ai.id),
    check: () => void wizard.checkAi(ai.id),
    reopenLogin: () => void wizard.reopenLogin(ai.id),
    useWeb: () => wizard.useWeb(ai.id),
    next: () => wizard.goToStep(wizard.step + 1),
  };
  return makeElement(
    "section",
    { class: "card ai-card" },
    makeElement(
      "div",
      { class: "ai-head" },
      aiMark(ai, 44),
      makeElement(
        "div",
        null,
        makeElement("h2", { text: ai.name }),
        makeElement("p", { class: "dim", text: ai.requirement }),
      ),
    ),
    line &&
      makeElement(
        "div",
        { class: `status ${line.tone}`, "data-status": status },
        line.spinner && makeElement("span", { class: "spinner", "aria-hidden": "true" }),
        makeElement("span", { class: "status-text", text: line.text }),
      ),
    ai.note && makeElement("p", { class: "note", text: ai.note }),
    makeElement(
      "div",
      { class: "actions" },
      ...cardButtons(status, ai).map((b) => button(b.text, b.primary ? "primary" : "secondary", run[b.action])),
    ),
  );
}

function summaryCard(wizard: Wizard): HTMLElement {
  return makeElement(
    "section",
    { class: "card summary" },
    makeElement("p", {
      text: "준비 끝났어요. 화면 맨 위 가운데로 마우스를 올리면 Orvane 구름이 내려와요.",
    }),
    wizard.donationPage !== "" &&
      makeElement(
        "p",
        { class: "small donate" },
        "계속 쓸 만하다 싶으면 ",
        button("후원", "link", () => void Backend.openDonate()),
        "으로 다음 업데이트에 힘을 보태 주세요.",
      ),
    ...setupAis.map((ai) => {
      const mode = wizard.connections[ai.id];
      return makeElement(
        "div",
        { class: "summary-row", "data-ai": ai.id },
        makeElement("div", { class: "summary-ai" }, aiMark(ai, 30), makeElement("span", { text: ai.name })),
        makeElement("span", {
          class: mode === "app" ? "mode app" : "mode",
          text: connectionLabel(mode),
        }),
      );
    }),
  );
}

interface StepView {
  title: string;
  subtitle: string;
  body: HTMLElement;
  main: HTMLElement | null;
}

function stepView(wizard: Wizard): StepView {
  if (wizard.step === 0) {
    return {
      title: "Orvane 시작하기",
      subtitle: "AI 계정을 연결해요",
      body: introductionCard(),
      main: button("시작하기", "primary", () => wizard.goToStep(1)),
    };
  }
  if (wizard.step === LAST_STEP) {
    return {
      title: "모두 끝났어요",
      subtitle: "언제든 다시 바꿀 수 있어요",
      body: summaryCard(wizard),
      main: button("Orvane 시작하기", "primary", () => wizard.finishWizard()),
    };
  }
  const position = wizard.step;
  const ai = setupAis[position - 1];
  const status = wizard.statusOf(ai.id);
  const skippable = status !== "ok" && status !== "web";
  return {
    title: `${ai.name} 연결`,
    subtitle: `${position} / ${setupAis.length}`,
    body: aiCard(wizard, ai),
    main: skippable ? button("이 AI는 건너뛰기", "link", () => wizard.skipAi(ai.id), wizard.busy) : null,
  };
}

/** Empties the root and draws the current step. */
export function renderWizard(root: HTMLElement, wizard: Wizard, bot: HTMLCanvasElement): void {
  const view = stepView(wizard);
  clearChildren(root);
  root.append(
    makeElement(
      "header",
      { class: "top" },
      bot,
      makeElement(
        "div",
        null,
        makeElement("h1", { text: view.title }),
        makeElement("p", { class: "subtitle", text: view.subtitle }),
      ),
    ),
    makeElement(
      "div",
      {
        class: "steps",
        role: "progressbar",
        "aria-valuemin": 0,
        "aria-valuemax": LAST_STEP,
        "aria-valuenow": wizard.step,
      },
      ...Array.from({ length: LAST_STEP + 1 }, (_, i) =>
        makeElement("span", { class: i <= wizard.step ? "lit" : null }),
      ),
    ),
    view.body,
    makeElement(
      "footer",
      { class: "foot" },
      button("이전", "link", () => wizard.goToStep(wizard.step - 1), wizard.step === 0 || wizard.busy),
      view.main,
    ),
  );
}
