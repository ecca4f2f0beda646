// The mark of each task: the partners' and services' own marks; the web-search
// partner, which has no mark of its own, uses the magnifier. The views and the
// service cards both draw them.

import { makeElement, svgIcon } from "../shared/elements";
import { brandIcons } from "../icons/brand-icons";
import { icons } from "../icons/icons";
import type { ViewContext } from "./view-context";

/** How long after a partner pick a new mark still plays its pop. */
export const PICK_POP_MS = 380;

const TASK_MARKS: Readonly<Record<string, string>> = {
  integration_claude: brandIcons.claude,
  chat_chatgpt: brandIcons.chatgpt,
  chat_gemini: brandIcons.cursor,
  chat_search: icons.magnifier,
  chat_copilot: brandIcons.copilot,
  integration_resend: brandIcons.resend,
  integration_n8n: brandIcons.n8n,
  integration_vercel: brandIcons.vercel,
  integration_github: brandIcons.github,
  integration_notion: brandIcons.notion,
  integration_calcom: brandIcons.calcom,
  integration_stripe: brandIcons.stripe,
};

/** The path data of a task's mark; Claude's for an id without one. */
export function markOf(taskId: string | null | undefined): string {
  return taskId != null && Object.hasOwn(TASK_MARKS, taskId) ? TASK_MARKS[taskId] : brandIcons.claude;
}

/**
 * A task's mark in its colour. Created within a moment of a partner pick, it
 * pops (the style sheet leaves the pop out for reduced motion).
 */
export function taskMark(context: ViewContext, taskId: string | null, size: number, colour: string): HTMLElement {
  const picked = context.now() - context.store.partnerPickedAt < PICK_POP_MS;
  const mark = makeElement("span", { class: picked ? "mark pop" : "mark", style: `color: ${colour}` });
  mark.append(svgIcon(markOf(taskId), size));
  return mark;
}
