// The island's side of the connected services: every "integration" event
// stored under its id, the outcome marking its task for a minute, and which
// services have a key.

import type { IntegrationFlow, IntegrationHost } from "../island-hooks";
import type { IntegrationStatus } from "../island-state";
import { openTarget, secretKeyNames } from "./service-links";

/** How long an outcome marks its task as finished or failed. */
export const OUTCOME_MS = 60_000;

export interface IntegrationOutcome {
  success: boolean;
  label: string;
  detail: string | null;
}

export interface IntegrationPayload {
  id: string;
  data: Record<string, unknown>;
  error: string | null;
  event: IntegrationOutcome | null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The payload when it has the event's shape; nothing otherwise. */
export function readPayload(value: unknown): IntegrationPayload | null {
  if (!isRecord(value) || typeof value.id !== "string") return null;
  const error = typeof value.error === "string" ? value.error : null;
  const data = isRecord(value.data) ? value.data : {};
  const raw = value.event;
  const event =
    isRecord(raw) && typeof raw.success === "boolean" && typeof raw.label === "string"
      ? { success: raw.success, label: raw.label, detail: typeof raw.detail === "string" ? raw.detail : null }
      : null;
  return { id: value.id, data, error, event };
}

/**
 * The next status of a service: an error keeps the data and `loaded` of the
 * last good event, a success takes the payload's data and sets `loaded`;
 * `configured` stays as it was (true for a first status).
 */
export function nextStatus(previous: IntegrationStatus | undefined, payload: IntegrationPayload): IntegrationStatus {
  const configured = previous?.configured ?? true;
  if (payload.error !== null) {
    return { data: previous?.data ?? {}, error: payload.error, loaded: previous?.loaded ?? false, configured };
  }
  return { data: payload.data, error: null, loaded: true, configured };
}

export function createIntegrations(host: IntegrationHost): IntegrationFlow {
  const { store, backend } = host;
  const outcomeTimers = new Map<string, ReturnType<typeof setTimeout>>();

  function markOutcome(id: string, outcome: IntegrationOutcome): void {
    const task = store.tasks.find((t) => t.id === id);
    if (!task) return;
    const kind = outcome.success ? "finished" : "error";
    task.state = kind;
    task.steps = outcome.detail !== null ? [outcome.label, outcome.detail] : [outcome.label];
    if (store.focusTask()?.id !== id) task.pillBadge = kind;
    host.reveal();
    const running = outcomeTimers.get(id);
    if (running !== undefined) clearTimeout(running);
    outcomeTimers.set(
      id,
      setTimeout(() => {
        outcomeTimers.delete(id);
        const current = store.tasks.find((t) => t.id === id);
        if (!current || (current.state !== "finished" && current.state !== "error")) return;
        current.state = "idle";
        current.steps = [];
        delete current.pillBadge;
        store.notify();
      }, OUTCOME_MS),
    );
  }

  return {
    applyIntegrationEvent(value) {
      if (store.paused) return;
      const payload = readPayload(value);
      if (!payload) return;
      store.integrations.set(payload.id, nextStatus(store.integrations.get(payload.id), payload));
      if (payload.event) markOutcome(payload.id, payload.event);
      store.notify();
    },

    async refreshKeyPresence() {
      // One question at a time, in order.
      for (const [id, key] of secretKeyNames) {
        const present = (await backend.secretPresent(key)) === true;
        const status = store.integrations.get(id) ?? { data: {}, error: null, loaded: false, configured: present };
        store.integrations.set(id, { ...status, configured: present });
      }
      store.notify();
    },

    openServiceTarget(taskId) {
      openTarget(backend, taskId);
    },
  };
}
