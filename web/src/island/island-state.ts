// The island page's model: `IslandStore` and its one instance `store`, shared
// by every island module (whoever changes a field calls notify() afterwards),
// with the tables of the tasks and chat partners it holds.

import { fallbackSettings, type Provider, type Settings } from "../bridge/page-bridge";
import { cursorMarkColour, partnerColours } from "../shared/partner-colours";

export interface IslandTask {
  id: string;
  name: string;
  color: string;
  state: string;
  steps: string[];
  pillBadge?: "finished" | "error";
}

export interface TaskTemplate {
  readonly id: string;
  readonly name: string;
  readonly color: string;
}

export const integrationTasks: readonly TaskTemplate[] = [
  { id: "integration_claude", name: "Claude", color: partnerColours.claude },
  { id: "integration_resend", name: "Resend", color: "#22C55E" },
  { id: "integration_n8n", name: "n8n", color: "#F29B38" },
  { id: "integration_vercel", name: "Vercel", color: "#7C5CFF" },
  { id: "integration_github", name: "GitHub", color: "#F4505E" },
  { id: "integration_notion", name: "Notion", color: "#8C8C8C" },
  { id: "integration_calcom", name: "Cal.com", color: "#C9956A" },
  { id: "integration_stripe", name: "Stripe", color: "#0570DE" },
];

export const chatTasks: readonly TaskTemplate[] = [
  { id: "chat_chatgpt", name: "ChatGPT", color: partnerColours.chatgpt },
  { id: "chat_gemini", name: "Cursor", color: cursorMarkColour },
  { id: "chat_search", name: "검색", color: partnerColours.search },
  { id: "chat_copilot", name: "Copilot", color: partnerColours.copilot },
];

export interface ChatProviderEntry {
  readonly provider: Provider;
  readonly cli: string;
}

export const chatProviders: Readonly<Record<string, ChatProviderEntry>> = {
  integration_claude: { provider: "claude", cli: "claude -p" },
  chat_chatgpt: { provider: "chatgpt", cli: "codex exec" },
  chat_gemini: { provider: "cursor", cli: "cursor-agent -p · ask" },
  chat_search: { provider: "search", cli: "claude -p · web search" },
  chat_copilot: { provider: "copilot", cli: "copilot -p" },
};

function providerEntry(taskId: string): ChatProviderEntry | undefined {
  return Object.hasOwn(chatProviders, taskId) ? chatProviders[taskId] : undefined;
}

export function isChatTask(taskId: string | null | undefined): boolean {
  return taskId != null && providerEntry(taskId) !== undefined;
}

/** Build switch: whether the service templates (no chat provider) ever become tasks. */
export const showIntegrationTasks = false;

export interface Attachment {
  id: number;
  name: string;
  source: string;
  path: string;
}

export interface ChatEntry {
  id: number;
  role: "user" | "assistant";
  content: string;
  files?: string[];
  paths?: string[];
  provider?: string;
  color?: string;
}

export interface IntegrationStatus {
  data: Record<string, unknown>;
  error: string | null;
  loaded: boolean;
  configured: boolean;
}

export type IslandMode = "hidden" | "compact" | "expanded";

export interface ChatPartner {
  task: IslandTask | null;
  provider: Provider;
  cli: string;
}

export const MAX_ATTACHMENTS = 10;
export const ATTACH_LIMIT_NOTICE = "최대 10개까지 첨부할 수 있어요";
export const ATTACH_NOTICE_MS = 2600;

/** The last component of a path, split on "\" and "/"; "file" when it is empty. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || "file";
}

const templates = [...integrationTasks, ...chatTasks];
// Sort rank: the chat partners first, then the services.
const sortRank = new Map([...chatTasks, ...integrationTasks].map((tpl, i) => [tpl.id, i]));

function compareTasks(a: IslandTask, b: IslandTask): number {
  if (a.id === b.id) return 0;
  if (a.id === "integration_claude") return -1;
  if (b.id === "integration_claude") return 1;
  const aChat = a.id.startsWith("chat_");
  const bChat = b.id.startsWith("chat_");
  if (aChat !== bChat) return aChat ? -1 : 1;
  return (sortRank.get(a.id) ?? Infinity) - (sortRank.get(b.id) ?? Infinity);
}

export class IslandStore {
  mode: IslandMode = "hidden";
  view = "overview";
  tasks: IslandTask[] = [];
  focusId: string | null = null;
  stateOverride: string | null = null;
  mouseInIsland = { x: 0, y: 0 };
  paused = false;
  uploadProgress = 0;
  uploadDuration = 2.4;
  fileDragOver = false;
  attachments: Attachment[] = [];
  uploadLabel = "file";
  attachNotice: string | null = null;
  noteMessage: string | null = null;
  chatHistory: ChatEntry[] = [];
  resumeView: string | null = null;
  integrations = new Map<string, IntegrationStatus>();
  settings: Settings = structuredClone(fallbackSettings);
  partnerPickedAt = -Infinity;
  nextAttachmentId = 1;
  listeners = new Set<() => void>();

  private noticeTimer: ReturnType<typeof setTimeout> | null = null;

  subscribe(callback: () => void): () => void {
    // A wrapper per subscription, so the same callback added twice is two entries.
    const entry = () => callback();
    this.listeners.add(entry);
    return () => {
      this.listeners.delete(entry);
    };
  }

  notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  focusTask(): IslandTask | null {
    return this.tasks.find((t) => t.id === this.focusId) ?? this.tasks[0] ?? null;
  }

  effectiveState(): string {
    return this.stateOverride ?? this.focusTask()?.state ?? "idle";
  }

  chatPartner(): ChatPartner {
    const focus = this.focusTask();
    const entry = focus ? providerEntry(focus.id) : undefined;
    if (focus && entry) return { task: focus, provider: entry.provider, cli: entry.cli };
    const claude = chatProviders.integration_claude;
    return {
      task: this.tasks.find((t) => t.id === "integration_claude") ?? null,
      provider: claude.provider,
      cli: claude.cli,
    };
  }

  otherTasks(): IslandTask[] {
    return this.tasks.filter((t) => t.id !== this.focusId);
  }

  setFocus(id: string): void {
    const task = this.tasks.find((t) => t.id === id);
    if (!task) return;
    this.focusId = id;
    delete task.pillBadge;
    this.notify();
  }

  connectionOf(provider: Provider): string {
    const key = provider === "search" ? "claude" : provider;
    const connections = this.settings.connections ?? {};
    return Object.hasOwn(connections, key) ? connections[key] : "app";
  }

  private belongs(template: TaskTemplate): boolean {
    const entry = providerEntry(template.id);
    if (!entry) return showIntegrationTasks;
    const mode = this.connectionOf(entry.provider);
    return entry.provider === "search" ? mode === "app" : mode !== "off";
  }

  private runsInApp(task: IslandTask): boolean {
    const entry = providerEntry(task.id);
    return entry !== undefined && this.connectionOf(entry.provider) === "app";
  }

  loadIntegrationTasks(): void {
    const wanted = templates.filter((tpl) => this.belongs(tpl));
    const wantedIds = new Set(wanted.map((tpl) => tpl.id));
    const tasks = this.tasks.filter((t) => wantedIds.has(t.id));
    for (const tpl of wanted) {
      if (!tasks.some((t) => t.id === tpl.id)) {
        tasks.push({ id: tpl.id, name: tpl.name, color: tpl.color, state: "idle", steps: [] });
      }
    }
    tasks.sort(compareTasks);
    this.tasks = tasks;

    const focused = tasks.find((t) => t.id === this.focusId);
    if (!focused || (isChatTask(focused.id) && !this.runsInApp(focused))) {
      this.focusId = (tasks.find((t) => this.runsInApp(t)) ?? tasks[0])?.id ?? "integration_claude";
    }
    this.notify();
  }

  addAttachments(paths: readonly string[]): Attachment[] {
    const added: Attachment[] = [];
    let limitHit = false;
    for (const path of paths) {
      const key = path.toLowerCase();
      if (this.attachments.some((a) => a.source.toLowerCase() === key)) continue;
      if (this.attachments.length >= MAX_ATTACHMENTS) {
        limitHit = true;
        continue;
      }
      const attachment = { id: this.nextAttachmentId++, name: fileNameOf(path), source: path, path };
      this.attachments.push(attachment);
      added.push(attachment);
    }
    if (limitHit) this.showAttachNotice(ATTACH_LIMIT_NOTICE);
    this.notify();
    return added;
  }

  removeAttachment(id: number): void {
    this.attachments = this.attachments.filter((a) => a.id !== id);
    this.notify();
  }

  showAttachNotice(text: string): void {
    this.attachNotice = text;
    if (this.noticeTimer !== null) clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => {
      this.noticeTimer = null;
      this.attachNotice = null;
      this.notify();
    }, ATTACH_NOTICE_MS);
    this.notify();
  }

  defaultView(): "empty" | "overview" {
    return this.tasks.length === 0 ? "empty" : "overview";
  }
}

export const store = new IslandStore();
