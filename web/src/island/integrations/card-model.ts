// Which card the overview shows for a service task, and the texts and colours
// of its rows, without the page: the builder draws what this decides.

import type { IntegrationStatus, IslandTask } from "../island-state";
import { relativeTime } from "./relative-time";

export const GREEN = "#22C55E";
export const RED = "#F4505E";

export type CardKind =
  "workflow" | "deployments" | "emails" | "overview" | "payments" | "pages" | "schedule" | "status";

/** The head line of each kind of card: colour, title and subtitle (status cards use the task's). */
export const CARD_HEADS: Readonly<Record<Exclude<CardKind, "status">, readonly [string, string, string]>> = {
  workflow: ["#F29B38", "n8n", "Workflow"],
  deployments: ["#7C5CFF", "Vercel", "Deployments"],
  emails: ["#22C55E", "Resend", "Emails"],
  overview: ["#F4505E", "GitHub", "Overview"],
  payments: ["#0570DE", "Stripe", "Payments"],
  pages: ["#E8E8E8", "Notion", "Recent"],
  schedule: ["#C9956A", "Cal.com", "Schedule"],
};

const KIND_OF_SERVICE: Readonly<Record<string, CardKind>> = {
  integration_vercel: "deployments",
  integration_resend: "emails",
  integration_github: "overview",
  integration_stripe: "payments",
  integration_notion: "pages",
  integration_calcom: "schedule",
};

function list(value: unknown): Record<string, unknown>[] {
  if (!Array.isArray(value)) return [];
  return value.filter((v): v is Record<string, unknown> => typeof v === "object" && v !== null);
}

function text(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function number(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Whether the service's data is there to show, by service. */
export function dataReady(id: string, status: IntegrationStatus | undefined): boolean {
  if (!status || status.error !== null) return false;
  const data = status.data;
  switch (id) {
    case "integration_vercel":
      return list(data.deployments).length > 0;
    case "integration_resend":
      return list(data.emails).length > 0;
    case "integration_github":
      return typeof data.totalRepos === "number";
    case "integration_notion":
      return list(data.pages).length > 0;
    case "integration_stripe":
    case "integration_calcom":
      return status.loaded;
    default:
      return false;
  }
}

/** The card for a service task: n8n's outcome, the service's data when ready, else its status. */
export function cardKind(task: IslandTask, status: IntegrationStatus | undefined): CardKind {
  if (task.id === "integration_n8n") {
    return task.state === "finished" || task.state === "error" ? "workflow" : "status";
  }
  const kind = KIND_OF_SERVICE[task.id];
  return kind && dataReady(task.id, status) ? kind : "status";
}

/** An amount in the currency's smallest unit as units with two decimals. */
export function hundredths(amount: number): string {
  return (amount / 100).toFixed(2);
}

/** Thousands with one decimal and "k" from 1,000 on. */
export function starCount(stars: number): string {
  return stars >= 1000 ? `${(stars / 1000).toFixed(1)}k` : String(stars);
}

export interface Row {
  dot: string;
  label: string;
  age: string;
}

export interface DeploymentDetail {
  name: string;
  badge: "Ready" | "Canceled" | "Error";
  success: boolean;
  commit: string | null;
  branch: string | null;
  age: string;
  address: string;
}

export function deploymentRows(data: Record<string, unknown>, now: number): Row[] {
  return list(data.deployments)
    .slice(0, 3)
    .map((d) => ({
      dot: d.state === "READY" ? GREEN : RED,
      label: text(d.projectName) ?? "",
      age: relativeTime(d.createdAt, now),
    }));
}

export function deploymentDetail(data: Record<string, unknown>, now: number): DeploymentDetail | null {
  const first = list(data.deployments)[0];
  if (!first) return null;
  const state = first.state;
  return {
    name: text(first.projectName) || "Deployment",
    badge: state === "READY" ? "Ready" : state === "CANCELED" ? "Canceled" : "Error",
    success: state === "READY",
    commit: text(first.commitMessage),
    branch: text(first.branch),
    age: relativeTime(first.createdAt, now),
    address: text(first.url) ?? "",
  };
}

/** The first recipient up to the at sign, "?" without one. */
export function recipientName(to: unknown): string {
  const first = Array.isArray(to) ? to[0] : undefined;
  if (typeof first !== "string" || first === "") return "?";
  const at = first.indexOf("@");
  return at >= 0 ? first.slice(0, at) : first;
}

export interface EmailRow extends Row {
  subject: string;
}

export function emailRows(data: Record<string, unknown>, now: number): EmailRow[] {
  return list(data.emails)
    .slice(0, 3)
    .map((e) => ({
      dot: e.lastEvent === "delivered" ? GREEN : RED,
      label: recipientName(e.to),
      age: relativeTime(e.createdAt, now),
      subject: text(e.subject) ?? "",
    }));
}

export interface PaymentRow extends Row {
  amount: string;
}

export function stripeBalance(data: Record<string, unknown>): { amount: string; currency: string } {
  return { amount: hundredths(number(data.balance)), currency: (text(data.currency) ?? "eur").toUpperCase() };
}

export function paymentRows(data: Record<string, unknown>, now: number): PaymentRow[] {
  return list(data.payments).map((p) => ({
    dot: p.status === "succeeded" ? GREEN : RED,
    label: text(p.description) || "Payment",
    amount: `+${hundredths(number(p.amount))}`,
    age: relativeTime(p.createdAt, now),
  }));
}

export interface PageRow {
  emoji: string | null;
  title: string;
  age: string;
  url: string;
}

export function pageRows(data: Record<string, unknown>, now: number): PageRow[] {
  return list(data.pages)
    .slice(0, 3)
    .map((p) => ({
      emoji: text(p.emoji),
      title: text(p.title) || "Untitled",
      age: relativeTime(p.lastEditedAt, now),
      url: text(p.url) ?? "",
    }));
}

export interface BookingRow {
  when: string;
  title: string;
}

/** Two-digit day and month, two-digit hour and minute, in the local format. */
export function bookingTime(start: string): string {
  const at = new Date(start);
  if (Number.isNaN(at.getTime())) return start;
  const day = at.toLocaleDateString(undefined, { day: "2-digit", month: "2-digit" });
  const time = at.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${day} ${time}`;
}

/** The bookings by start time, earliest first, at most three. */
export function bookingRows(data: Record<string, unknown>): BookingRow[] {
  const startOf = (b: Record<string, unknown>) => {
    const at = Date.parse(text(b.start) ?? "");
    return Number.isNaN(at) ? Infinity : at;
  };
  return list(data.bookings)
    .slice()
    .sort((a, b) => startOf(a) - startOf(b))
    .slice(0, 3)
    .map((b) => ({ when: bookingTime(text(b.start) ?? ""), title: text(b.title) || "Meeting" }));
}

export interface StatusLine {
  dot: string;
  text: string;
}

/** The status card's line: the error, "Connected · loading…" with a key, else "Key not configured". */
export function statusLine(status: IntegrationStatus | undefined): StatusLine {
  const configured = status?.configured ?? false;
  if (status?.error) return { dot: RED, text: status.error };
  if (configured) return { dot: GREEN, text: "Connected · loading…" };
  return { dot: RED, text: "Key not configured" };
}

export interface WorkflowOutcome {
  success: boolean;
  step: string;
  detail: string | null;
}

export function workflowOutcome(task: IslandTask): WorkflowOutcome {
  return { success: task.state === "finished", step: task.steps[0] || "Workflow", detail: task.steps[1] ?? null };
}
