// The overview's left card for a service task: the service's data when it is
// there (deployments, e-mails, stars, payments, pages, bookings, n8n's last
// run), else a status line with open, refresh or settings. The overview keeps
// the open detail and rebuilds the card whenever the task or its data change.

import "./integrations.css";
import { dot, makeElement, svgIcon } from "../../shared/elements";
import { icons } from "../../icons/icons";
import type { IntegrationStatus, IslandTask } from "../island-state";
import { taskMark } from "../marks";
import type { CardDetail, ServiceCardBuilder } from "../service-card";
import type { ViewContext } from "../view-context";
import {
  CARD_HEADS,
  GREEN,
  RED,
  bookingRows,
  cardKind,
  deploymentDetail,
  deploymentRows,
  emailRows,
  pageRows,
  paymentRows,
  starCount,
  statusLine,
  stripeBalance,
  workflowOutcome,
  type CardKind,
} from "./card-model";
import { hasOpenTarget, openTarget } from "./service-links";

/** The detail that a card opens: n8n's run or Vercel's newest deployment. */
const DETAIL = "detail";

function head(context: ViewContext, task: IslandTask, colour: string, title: string, kind: string): HTMLElement {
  return makeElement(
    "div",
    { class: "focus-card-head" },
    taskMark(context, task.id, 11, colour),
    makeElement("span", { class: "focus-card-name", text: title }),
    makeElement("span", { class: "focus-card-kind", text: kind }),
  );
}

function shell(task: IslandTask, kind: CardKind, ...children: (HTMLElement | null)[]): HTMLElement {
  return makeElement("div", { class: `focus-card service-card service-${kind}`, "data-task": task.id }, ...children);
}

function age(text: string): HTMLElement {
  return makeElement("span", { class: "service-age", text });
}

function backButton(detail: CardDetail): HTMLElement {
  return makeElement(
    "button",
    { class: "service-back", type: "button", title: "Back", "aria-label": "Back", onclick: () => detail.set(null) },
    svgIcon(icons.chevronLeft, 10, { strokeWidth: 2.6 }),
  );
}

function badge(text: string, success: boolean): HTMLElement {
  return makeElement("span", { class: `service-badge ${success ? "good" : "bad"}`, text });
}

function workflowCard(context: ViewContext, task: IslandTask, detail: CardDetail): HTMLElement {
  const [colour, title, kind] = CARD_HEADS.workflow;
  const outcome = workflowOutcome(task);
  const tone = outcome.success ? GREEN : RED;
  if (detail.open === DETAIL) {
    const body = outcome.detail
      ? makeElement("pre", { class: "service-output", text: outcome.detail })
      : makeElement("div", {
          class: "service-note",
          text: outcome.success ? "Completed successfully." : "No error details available.",
        });
    return shell(
      task,
      "workflow",
      makeElement(
        "div",
        { class: "service-detail-head" },
        backButton(detail),
        makeElement("span", { class: "service-detail-title", text: outcome.step }),
        badge(outcome.success ? "Success" : "Failed", outcome.success),
      ),
      body,
    );
  }
  return shell(
    task,
    "workflow",
    head(context, task, colour, title, kind),
    makeElement(
      "button",
      {
        class: "service-run",
        type: "button",
        style: `background: ${tone}1a; border-color: ${tone}38`,
        onclick: () => detail.set(DETAIL),
      },
      dot(tone, 6),
      makeElement("span", { class: "service-run-step", text: outcome.step }),
      svgIcon(icons.ellipsis, 10),
    ),
  );
}

function deploymentsCard(context: ViewContext, task: IslandTask, status: IntegrationStatus, detail: CardDetail) {
  const now = Date.now();
  const [colour, title, kind] = CARD_HEADS.deployments;
  const newest = deploymentDetail(status.data, now);
  if (detail.open === DETAIL && newest) {
    return shell(
      task,
      "deployments",
      makeElement(
        "div",
        { class: "service-detail-head" },
        backButton(detail),
        makeElement("span", { class: "service-detail-title", text: newest.name }),
        badge(newest.badge, newest.success),
      ),
      newest.commit ? makeElement("div", { class: "service-commit", text: newest.commit }) : null,
      makeElement(
        "div",
        { class: "service-meta" },
        newest.branch ? makeElement("span", { class: "service-branch", text: newest.branch }) : null,
        newest.age ? makeElement("span", { text: `${newest.age} ago` }) : null,
      ),
      newest.address
        ? makeElement("button", {
            class: "service-address",
            type: "button",
            text: newest.address,
            onclick: () => void context.backend.openUrl(`https://${newest.address}`),
          })
        : null,
    );
  }
  const rows = deploymentRows(status.data, now).map((row, i) =>
    makeElement(
      "div",
      { class: i === 0 ? "service-row first" : "service-row", style: i === 0 ? `background: ${row.dot}14` : null },
      dot(row.dot, 6),
      makeElement("span", { class: "service-row-label", text: row.label }),
      age(row.age),
      i === 0
        ? makeElement(
            "button",
            {
              class: "service-more",
              type: "button",
              title: "Details",
              "aria-label": "Details",
              onclick: () => detail.set(DETAIL),
            },
            svgIcon(icons.ellipsis, 10),
          )
        : null,
    ),
  );
  return shell(task, "deployments", head(context, task, colour, title, kind), ...rows);
}

function emailsCard(context: ViewContext, task: IslandTask, status: IntegrationStatus) {
  const [colour, title, kind] = CARD_HEADS.emails;
  const heading = head(context, task, colour, title, kind);
  if (typeof status.data.total === "number") {
    heading.append(
      makeElement(
        "span",
        { class: "service-total" },
        makeElement("span", { class: "pulse-dot" }),
        String(status.data.total),
      ),
    );
  }
  const rows = emailRows(status.data, Date.now()).map((row, i) =>
    makeElement(
      "div",
      { class: i === 0 ? "service-row first" : "service-row", style: i === 0 ? `background: ${row.dot}14` : null },
      dot(row.dot, 6),
      makeElement(
        "span",
        { class: "service-row-label" },
        row.label,
        i === 0 && row.subject ? makeElement("span", { class: "service-subject", text: row.subject }) : null,
      ),
      age(row.age),
    ),
  );
  return shell(task, "emails", heading, ...rows);
}

function overviewCard(context: ViewContext, task: IslandTask, status: IntegrationStatus) {
  const [colour, title, kind] = CARD_HEADS.overview;
  const stat = (icon: string, iconColour: string, label: string, value: string) =>
    makeElement(
      "div",
      { class: "service-stat" },
      makeElement("span", { class: "service-stat-icon", style: `color: ${iconColour}` }, svgIcon(icon, 12)),
      makeElement("span", { class: "service-stat-label", text: label }),
      makeElement("span", { class: "service-stat-value", text: value }),
    );
  const stars = typeof status.data.totalStars === "number" ? status.data.totalStars : 0;
  return shell(
    task,
    "overview",
    head(context, task, colour, title, kind),
    stat(icons.star, "#F5A524", "Total stars", starCount(stars)),
    stat(icons.stack, "#6B7079", "Repositories", String(status.data.totalRepos)),
  );
}

function paymentsCard(context: ViewContext, task: IslandTask, status: IntegrationStatus) {
  const [colour, title, kind] = CARD_HEADS.payments;
  const balance = stripeBalance(status.data);
  const rows = paymentRows(status.data, Date.now()).map((row) =>
    makeElement(
      "div",
      { class: "service-row" },
      dot(row.dot, 6),
      makeElement("span", { class: "service-row-label", text: row.label }),
      makeElement("span", { class: "service-amount", text: row.amount }),
      age(row.age),
    ),
  );
  return shell(
    task,
    "payments",
    head(context, task, colour, title, kind),
    makeElement(
      "div",
      { class: "service-balance" },
      makeElement("span", { class: "service-balance-amount", text: balance.amount }),
      makeElement("span", { class: "service-balance-currency", text: balance.currency }),
    ),
    ...rows,
  );
}

function pagesCard(context: ViewContext, task: IslandTask, status: IntegrationStatus) {
  const [colour, title, kind] = CARD_HEADS.pages;
  const rows = pageRows(status.data, Date.now()).map((row) =>
    makeElement(
      "button",
      { class: "service-row service-page", type: "button", onclick: () => void context.backend.openUrl(row.url) },
      row.emoji
        ? makeElement("span", { class: "service-emoji", text: row.emoji })
        : makeElement("span", { class: "service-emoji" }, svgIcon(icons.document, 11)),
      makeElement("span", { class: "service-row-label", text: row.title }),
      age(row.age),
    ),
  );
  return shell(task, "pages", head(context, task, colour, title, kind), ...rows);
}

function scheduleCard(context: ViewContext, task: IslandTask, status: IntegrationStatus) {
  const [colour, title, kind] = CARD_HEADS.schedule;
  const bookings = bookingRows(status.data);
  const rows = bookings.length
    ? bookings.map((row) =>
        makeElement(
          "div",
          { class: "service-row" },
          dot(colour, 4),
          makeElement("span", { class: "service-when", text: row.when }),
          makeElement("span", { class: "service-row-label", text: row.title }),
        ),
      )
    : [makeElement("div", { class: "service-note", text: "No calls scheduled" })];
  return shell(task, "schedule", head(context, task, colour, title, kind), ...rows);
}

function statusCard(context: ViewContext, task: IslandTask, status: IntegrationStatus | undefined) {
  const line = statusLine(status);
  const configured = status?.configured ?? false;
  const actions = makeElement("div", { class: "service-actions" });
  if (hasOpenTarget(task.id)) {
    actions.append(
      makeElement("button", {
        class: "link-button",
        type: "button",
        text: task.id === "integration_n8n" ? "Open n8n" : `Open ${task.name}`,
        onclick: () => openTarget(context.backend, task.id),
      }),
    );
  }
  actions.append(
    configured
      ? makeElement("button", {
          class: "link-button",
          type: "button",
          text: "Refresh",
          onclick: () => void context.backend.refreshIntegration(task.id),
        })
      : makeElement("button", {
          class: "link-button service-settings",
          type: "button",
          text: "Settings…",
          onclick: () => context.openSettingsWindow(),
        }),
  );
  return shell(
    task,
    "status",
    head(context, task, task.color, task.name, "Integration"),
    makeElement("div", { class: "focus-card-status" }, dot(line.dot, 5), makeElement("span", { text: line.text })),
    actions,
  );
}

/** The card of a service task, for the overview. */
export const integrationCard: ServiceCardBuilder = (task, context, detail) => {
  const status = context.store.integrations.get(task.id);
  const kind = cardKind(task, status);
  if (kind === "workflow") return workflowCard(context, task, detail);
  if (kind === "status" || !status) return statusCard(context, task, status);
  switch (kind) {
    case "deployments":
      return deploymentsCard(context, task, status, detail);
    case "emails":
      return emailsCard(context, task, status);
    case "overview":
      return overviewCard(context, task, status);
    case "payments":
      return paymentsCard(context, task, status);
    case "pages":
      return pagesCard(context, task, status);
    case "schedule":
      return scheduleCard(context, task, status);
  }
};
