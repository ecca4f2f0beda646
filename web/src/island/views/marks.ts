// The mark of each task: the partners' and services' own marks from the bot
// kit; the web-search partner, which has no mark of its own, uses the magnifier.

import { brandIcons } from "../../icons/brand-icons";
import { icons } from "./icons";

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
