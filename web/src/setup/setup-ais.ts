// The wizard's four AIs in step order, their connection modes' names in the
// summary, and what each setup status shows on an AI's card.
import type { Ai } from "../bridge/page-bridge";
import { cursorMarkColour, partnerColours } from "../shared/partner-colours";
import type { BrandIcon } from "../icons/brand-icons";

export interface SetupAi {
  readonly id: Ai;
  readonly name: string;
  readonly color: string;
  readonly mark: BrandIcon;
  readonly requirement: string;
  readonly webAllowed: boolean;
  readonly note?: string;
}

/**
 * Copilot's install note for the system the page runs on, as its browser
 * engine reports it: winget installs it on Windows, npm into ~/.local elsewhere.
 */
export function copilotNote(userAgent: string): string {
  return /\bWindows\b/.test(userAgent)
    ? "설치할 때 winget과 GitHub의 이용 약관에 동의하게 돼요."
    : "npm으로 ~/.local에 설치해요. 설치할 때 GitHub의 이용 약관에 동의하게 돼요.";
}

export const setupAis: readonly SetupAi[] = [
  {
    id: "claude",
    name: "Claude",
    color: partnerColours.claude,
    mark: "claude",
    requirement: "Claude Pro 이상 요금제가 있으면 Orvane 안에서 바로 대화해요",
    webAllowed: true,
    note: "Claude가 앱으로 연결되면 검색 pill도 같이 켜져요.",
  },
  {
    id: "chatgpt",
    name: "ChatGPT",
    color: partnerColours.chatgpt,
    mark: "chatgpt",
    requirement: "ChatGPT Plus 이상 요금제가 있으면 Orvane 안에서 바로 대화해요",
    webAllowed: true,
  },
  {
    id: "cursor",
    name: "Cursor",
    color: cursorMarkColour,
    mark: "cursor",
    requirement: "Cursor 계정이 필요해요",
    webAllowed: false,
  },
  {
    id: "copilot",
    name: "Copilot",
    color: partnerColours.copilot,
    mark: "copilot",
    requirement: "GitHub 계정이면 돼요 (무료 Copilot도 가능)",
    webAllowed: true,
    note: copilotNote(globalThis.navigator?.userAgent ?? ""),
  },
];

/** The summary's text per connection mode. */
export const connectionLabels: Readonly<Record<string, string>> = {
  app: "Orvane 안에서 대화",
  web: "웹으로 사용",
  off: "사용 안 함",
};

/** A mode's text in the summary; an AI without a connection counts as "off". */
export function connectionLabel(mode: string | undefined): string {
  const key = mode ?? "off";
  return Object.hasOwn(connectionLabels, key) ? connectionLabels[key] : key;
}

export type SetupStatus = "idle" | "installing" | "testing" | "login" | "ok" | "web" | "error";

export interface StatusLine {
  text: string;
  spinner: boolean;
  tone: "neutral" | "success" | "error";
}

/** The status line of an AI's card; none while it is idle. */
export function statusLine(status: SetupStatus, ai: SetupAi, error = ""): StatusLine | null {
  switch (status) {
    case "idle":
      return null;
    case "installing":
      return {
        text: `${ai.name} 공식 프로그램을 설치하고 있어요. 1~3분 걸릴 수 있어요.`,
        spinner: true,
        tone: "neutral",
      };
    case "testing":
      return { text: "연결을 확인하고 있어요…", spinner: true, tone: "neutral" };
    case "login":
      return {
        text: "새로 열린 창에서 로그인을 마친 뒤, 아래 [로그인 끝났어요]를 눌러 주세요.",
        spinner: false,
        tone: "neutral",
      };
    case "ok":
      return {
        text: `${ai.name} 연결 완료! 이제 Orvane 안에서 바로 대화할 수 있어요.`,
        spinner: false,
        tone: "success",
      };
    case "web":
      return {
        text: "웹으로 쓰기로 했어요. 방금 열린 창에서 로그인해 두면, 다음부터 pill을 누를 때 바로 열려요.",
        spinner: false,
        tone: "success",
      };
    case "error":
      return { text: error, spinner: false, tone: "error" };
  }
}

export type CardAction = "connect" | "check" | "reopenLogin" | "useWeb" | "next";

export interface CardButton {
  action: CardAction;
  text: string;
  primary: boolean;
}

const WEB_BUTTON: CardButton = {
  action: "useWeb",
  text: "요금제 없이 웹으로 쓰기",
  primary: false,
};

/** The action buttons of an AI's card, in order, for its status. */
export function cardButtons(status: SetupStatus, ai: SetupAi): CardButton[] {
  const web = ai.webAllowed ? [WEB_BUTTON] : [];
  switch (status) {
    case "idle":
      return [{ action: "connect", text: "연결하기", primary: true }, ...web];
    case "installing":
    case "testing":
      return [];
    case "login":
      return [
        { action: "check", text: "로그인 끝났어요", primary: true },
        { action: "reopenLogin", text: "로그인 창 다시 열기", primary: false },
        ...web,
      ];
    case "error":
      return [
        { action: "check", text: "다시 확인", primary: true },
        { action: "connect", text: "처음부터 다시", primary: false },
        ...web,
      ];
    case "ok":
    case "web":
      return [{ action: "next", text: "다음", primary: true }];
  }
}
