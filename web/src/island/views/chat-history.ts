// The chat's pure rules: what a question carries to "chat_send", how the log
// labels its replies and the input's placeholder.

import type { ChatFile, ChatTurn } from "../../bridge/page-bridge";
import { partnerColours } from "../../shared/partner-colours";
import type { Attachment, ChatEntry } from "../island-state";

/** Sent when the input is empty and files are attached. */
export const SUMMARY_PROMPT = "이 파일들 내용 요약해줘";

/** The partner shown when the task list has no Claude task. */
export const DEFAULT_PARTNER = { name: "Claude", color: partnerColours.claude } as const;

/** The question to send for this input, or null when there is nothing to send. */
export function queryFor(input: string, attachmentCount: number): string | null {
  const query = input.trim();
  if (query !== "") return query;
  return attachmentCount > 0 ? SUMMARY_PROMPT : null;
}

/** The page's history as the back end reads it; keys without a value are left out. */
export function turnsOf(history: readonly ChatEntry[]): ChatTurn[] {
  return history.map((entry) => {
    const turn: ChatTurn = { role: entry.role, content: entry.content };
    if (entry.role === "assistant" && entry.provider !== undefined) turn.provider = entry.provider;
    if (entry.role === "user" && entry.paths && entry.paths.length > 0) turn.files = [...entry.paths];
    return turn;
  });
}

/** The attachments as sent: the inbox copy once "ingest_file" answered, else the source. */
export function filesOf(attachments: readonly Attachment[]): ChatFile[] {
  return attachments.map((a) => ({ name: a.name, path: a.path }));
}

/** The id of the next history entry: the history only grows, so one past the last. */
export function nextEntryId(history: readonly ChatEntry[]): number {
  return (history[history.length - 1]?.id ?? 0) + 1;
}

/** Replies carry their partner's name once more than one partner has answered. */
export function showsReplyLabels(history: readonly ChatEntry[]): boolean {
  const providers = new Set<string>();
  for (const entry of history) {
    if (entry.role === "assistant") providers.add(entry.provider ?? "");
  }
  return providers.size > 1;
}

export interface PlaceholderInput {
  hasFiles: boolean;
  inputEmpty: boolean;
  historyEmpty: boolean;
  partnerName: string;
}

export function placeholderFor({ hasFiles, inputEmpty, historyEmpty, partnerName }: PlaceholderInput): string {
  if (hasFiles && inputEmpty) return "Ask about the files, or press Enter for a summary…";
  if (historyEmpty) return `Ask ${partnerName}…`;
  return "Continue…";
}
