// Which key marks a service as configured, and the page "Open" shows for it.

import type { Backend } from "../../bridge/page-bridge";

/** The credential key whose presence marks each integration as configured, in asking order. */
export const secretKeyNames: ReadonlyArray<readonly [id: string, key: string]> = [
  ["integration_stripe", "stripe-api-key"],
  ["integration_github", "github-token"],
  ["integration_vercel", "vercel-token"],
  ["integration_n8n", "n8n-api-key"],
  ["integration_resend", "resend-api-key"],
  ["integration_notion", "notion-api-key"],
  ["integration_calcom", "calcom-api-key"],
];

/** The service's own web page for "Open"; n8n opens the user's instance instead. */
export const serviceUrls: Readonly<Record<string, string>> = {
  integration_resend: "https://resend.com/emails",
  integration_vercel: "https://vercel.com/dashboard",
  integration_github: "https://github.com/",
  integration_stripe: "https://dashboard.stripe.com/payments",
  integration_notion: "https://www.notion.so/",
  integration_calcom: "https://app.cal.com/bookings",
};

export function serviceUrl(id: string): string | undefined {
  return Object.hasOwn(serviceUrls, id) ? serviceUrls[id] : undefined;
}

/** Whether the service has something to open: its page, or the n8n instance. */
export function hasOpenTarget(id: string): boolean {
  return id === "integration_n8n" || serviceUrl(id) !== undefined;
}

/** Opens the service: "open_n8n" for n8n, "open_url" with its page otherwise. */
export function openTarget(backend: typeof Backend, id: string): void {
  if (id === "integration_n8n") {
    void backend.openN8n();
    return;
  }
  const url = serviceUrl(id);
  if (url) void backend.openUrl(url);
}
