import { describe, expect, it } from "vitest";
import type { IntegrationStatus, IslandTask } from "../../../src/island/island-state";
import {
  bookingRows,
  cardKind,
  hundredths,
  recipientName,
  starCount,
  statusLine,
} from "../../../src/island/integrations/card-model";
import { integrationCard } from "../../../src/island/integrations/integration-cards";
import { relativeTime } from "../../../src/island/integrations/relative-time";
import type { CardDetail } from "../../../src/island/service-card";
import { fakeContext, sent } from "../views/fake-context";

const task = (id: string, name: string, state = "idle", steps: string[] = []): IslandTask => ({
  id,
  name,
  color: "#8C8C8C",
  state,
  steps,
});
const ready = (data: Record<string, unknown>, loaded = true): IntegrationStatus => ({
  data,
  error: null,
  loaded,
  configured: true,
});

describe("relativeTime", () => {
  const now = Date.parse("2026-05-01T12:00:00Z");
  it.each([
    [now - 59_000, "just now"],
    [now + 5_000, "just now"],
    [now - 60_000, "1m"],
    [now - 59 * 60_000, "59m"],
    [now - 3_600_000, "1h"],
    [now - 23.9 * 3_600_000, "23h"],
    [now - 86_400_000, "1d"],
    ["2026-04-28T12:00:00Z", "3d"],
    ["not a date", ""],
    [null, ""],
  ])("%s gives %s", (value, text) => {
    expect(relativeTime(value, now)).toBe(text);
  });
});

describe("which card a service gets", () => {
  it.each([
    ["integration_vercel", ready({ deployments: [{}] }), "deployments"],
    ["integration_vercel", ready({ deployments: [] }), "status"],
    ["integration_resend", ready({ emails: [{}], total: null }), "emails"],
    ["integration_resend", ready({ emails: [] }), "status"],
    ["integration_github", ready({ totalRepos: 0, totalStars: 0 }), "overview"],
    ["integration_notion", ready({ pages: [{}] }), "pages"],
    ["integration_stripe", ready({ balance: 0, currency: "eur", payments: [] }), "payments"],
    ["integration_stripe", ready({}, false), "status"],
    ["integration_calcom", ready({ bookings: [] }), "schedule"],
    ["integration_vercel", { ...ready({ deployments: [{}] }), error: "API error 500" }, "status"],
    ["integration_github", undefined, "status"],
    ["integration_n8n", ready({ workflow: "x" }), "status"],
  ])("%s with %j: %s", (id, status, kind) => {
    expect(cardKind(task(id as string, "x"), status as IntegrationStatus | undefined)).toBe(kind);
  });

  it("n8n shows its last run while the task holds an outcome", () => {
    expect(cardKind(task("integration_n8n", "n8n", "finished", ["Sync"]), undefined)).toBe("workflow");
    expect(cardKind(task("integration_n8n", "n8n", "error", ["Sync"]), undefined)).toBe("workflow");
  });
});

describe("card texts", () => {
  it("amounts, stars and recipients", () => {
    expect([1250, 5, -300, 0].map(hundredths)).toEqual(["12.50", "0.05", "-3.00", "0.00"]);
    expect([starCount(999), starCount(1000), starCount(12_345)]).toEqual(["999", "1.0k", "12.3k"]);
    expect([["ann@x.io"], [], "ann@x.io", ["bob"]].map(recipientName)).toEqual(["ann", "?", "?", "bob"]);
  });

  it("the bookings earliest first, three at most", () => {
    const rows = bookingRows({
      bookings: [
        { start: "2026-05-03T09:00:00Z", title: "C" },
        { start: "2026-05-01T09:00:00Z", title: "" },
        { start: "2026-05-04T09:00:00Z", title: "D" },
        { start: "2026-05-02T09:00:00Z", title: "B" },
      ],
    });
    expect(rows.map((r) => r.title)).toEqual(["Meeting", "B", "C"]);
  });

  it("the status line", () => {
    expect(statusLine(undefined)).toEqual({ dot: "#F4505E", text: "Key not configured" });
    expect(statusLine({ data: {}, error: null, loaded: false, configured: true }).text).toBe("Connected · loading…");
    expect(statusLine({ data: {}, error: "Token lacks access", loaded: true, configured: true })).toEqual({
      dot: "#F4505E",
      text: "Token lacks access",
    });
  });
});

describe("the cards", () => {
  function render(id: string, name: string, status?: IntegrationStatus, state = "idle", steps: string[] = []) {
    const fake = fakeContext();
    if (status) fake.store.integrations.set(id, status);
    const detail: CardDetail & { open: string | null } = {
      open: null,
      set(next) {
        this.open = next;
      },
    };
    const t = task(id, name, state, steps);
    const build = () => integrationCard(t, fake.context, detail);
    return { ...fake, detail, build };
  }

  it("a status card opens the service, refreshes it with a key, or leads to the settings", () => {
    const { shell, build, store, context } = render("integration_github", "GitHub", {
      data: {},
      error: null,
      loaded: false,
      configured: true,
    });
    let card = build();
    expect(card.querySelector(".focus-card-kind")?.textContent).toBe("Integration");
    expect(card.querySelector(".focus-card-status")?.textContent).toBe("Connected · loading…");
    const buttons = () => [...card.querySelectorAll<HTMLButtonElement>(".service-actions button")];
    expect(buttons().map((b) => b.textContent)).toEqual(["Open GitHub", "Refresh"]);
    buttons()[0].click();
    buttons()[1].click();
    expect(sent(shell, "open_url")).toEqual([{ url: "https://github.com/" }]);
    expect(sent(shell, "refresh_integration")).toEqual([{ id: "integration_github" }]);

    store.integrations.set("integration_github", { data: {}, error: null, loaded: false, configured: false });
    card = build();
    expect(card.querySelector(".focus-card-status")?.textContent).toBe("Key not configured");
    expect(buttons().map((b) => b.textContent)).toEqual(["Open GitHub", "Settings…"]);
    buttons()[1].click();
    expect(context.openSettingsWindow).toHaveBeenCalled();
  });

  it("n8n's status card opens the instance", () => {
    const { shell, build } = render("integration_n8n", "n8n");
    const open = build().querySelector<HTMLButtonElement>(".service-actions button");
    expect(open?.textContent).toBe("Open n8n");
    open?.click();
    expect(sent(shell, "open_n8n")).toEqual([{}]);
  });

  it("Vercel lists three deployments and details the newest", () => {
    const deployment = (id: string, state: string) => ({
      id,
      projectName: `p-${id}`,
      url: `${id}.vercel.app`,
      state,
      createdAt: Date.now() - 120_000,
      commitMessage: "Fix the build",
      branch: "main",
    });
    const { shell, build, detail } = render(
      "integration_vercel",
      "Vercel",
      ready({
        deployments: [
          deployment("a", "READY"),
          deployment("b", "ERROR"),
          deployment("c", "READY"),
          deployment("d", "READY"),
        ],
      }),
    );
    let card = build();
    const rows = [...card.querySelectorAll(".service-row")];
    expect(rows.map((r) => r.querySelector(".service-row-label")?.textContent)).toEqual(["p-a", "p-b", "p-c"]);
    expect(rows[0].querySelector(".service-age")?.textContent).toBe("2m");
    card.querySelector<HTMLButtonElement>(".service-more")?.click();
    expect(detail.open).not.toBeNull();
    card = build();
    expect(card.querySelector(".service-detail-title")?.textContent).toBe("p-a");
    expect(card.querySelector(".service-badge")?.textContent).toBe("Ready");
    expect(card.querySelector(".service-commit")?.textContent).toBe("Fix the build");
    expect(card.querySelector(".service-meta")?.textContent).toBe("main2m ago");
    card.querySelector<HTMLButtonElement>(".service-address")?.click();
    expect(sent(shell, "open_url")).toEqual([{ url: "https://a.vercel.app" }]);
    card.querySelector<HTMLButtonElement>(".service-back")?.click();
    expect(detail.open).toBeNull();
  });

  it("n8n's run opens its detail: the output, or a word when there is none", () => {
    const steps = ["Sync", "→ Set · 1 item\na: x"];
    const { build } = render("integration_n8n", "n8n", undefined, "finished", steps);
    let card = build();
    expect(card.querySelector(".service-run-step")?.textContent).toBe("Sync");
    card.querySelector<HTMLButtonElement>(".service-run")?.click();
    card = build();
    expect(card.querySelector(".service-badge")?.textContent).toBe("Success");
    expect(card.querySelector(".service-output")?.textContent).toBe("→ Set · 1 item\na: x");

    const failed = render("integration_n8n", "n8n", undefined, "error", []);
    failed.detail.open = "detail";
    card = failed.build();
    expect(card.querySelector(".service-detail-title")?.textContent).toBe("Workflow");
    expect(card.querySelector(".service-badge")?.textContent).toBe("Failed");
    expect(card.querySelector(".service-note")?.textContent).toBe("No error details available.");
  });

  it("Stripe, GitHub, Resend, Notion and Cal.com show their data", () => {
    const stripe = render(
      "integration_stripe",
      "Stripe",
      ready({
        balance: 1300,
        currency: "usd",
        payments: [
          { id: "ch", amount: 1999, currency: "usd", description: null, createdAt: Date.now(), status: "failed" },
        ],
      }),
    ).build();
    expect(stripe.querySelector(".service-balance")?.textContent).toBe("13.00USD");
    expect(stripe.querySelector(".service-row")?.textContent).toBe("Payment+19.99just now");

    const github = render("integration_github", "GitHub", ready({ totalRepos: 12, totalStars: 1530 })).build();
    expect([...github.querySelectorAll(".service-stat")].map((s) => s.textContent)).toEqual([
      "Total stars1.5k",
      "Repositories12",
    ]);

    const resend = render(
      "integration_resend",
      "Resend",
      ready({
        emails: [{ id: "e", to: ["ann@x.io"], subject: "Hello", createdAt: "", lastEvent: "delivered" }],
        total: 42,
      }),
    ).build();
    expect(resend.querySelector(".service-total")?.textContent).toBe("42");
    expect(resend.querySelector(".service-row-label")?.textContent).toBe("annHello");

    const notion = render(
      "integration_notion",
      "Notion",
      ready({ pages: [{ id: "p", title: "Plan", emoji: "📝", lastEditedAt: "", url: "https://www.notion.so/p" }] }),
    );
    const page = notion.build().querySelector<HTMLButtonElement>(".service-page");
    expect(page?.textContent).toBe("📝Plan");
    page?.click();
    expect(sent(notion.shell, "open_url")).toEqual([{ url: "https://www.notion.so/p" }]);

    const calcom = render("integration_calcom", "Cal.com", ready({ bookings: [] })).build();
    expect(calcom.querySelector(".service-note")?.textContent).toBe("No calls scheduled");
  });
});
