import { describe, expect, it, vi } from "vitest";
import { makeElement } from "../../../src/shared/elements";
import type { ServiceCardBuilder } from "../../../src/island/service-card";
import { buildOverview } from "../../../src/island/views/overview";
import { hoverInk, pillColours } from "../../../src/island/views/overview-model";
import { fakeContext } from "./fake-context";

function overview(connections: Record<string, string> = {}) {
  const fake = fakeContext(connections);
  const view = buildOverview(fake.context);
  const pills = () => [...view.element.querySelectorAll<HTMLButtonElement>(".pill")];
  const $ = (sel: string) => view.element.querySelector(sel) as HTMLElement;
  return { ...fake, view, pills, $ };
}

describe("the overview", () => {
  it("shows the focused partner's chat card and pills of up to four others in list order", () => {
    const { store, view, pills, $, context } = overview();
    expect($(".focus-card-name").textContent).toBe("Claude");
    expect($(".focus-card-kind").textContent).toBe("Chat");
    expect($(".focus-card-status").textContent).toBe("claude -p");
    expect($("#overview-ask").textContent).toBe("Ask Claude");
    expect(pills().map((p) => p.textContent)).toEqual(["ChatGPT", "Cursor", "검색", "Copilot"]);

    pills()[2].click();
    expect(context.setFocus).toHaveBeenCalledWith("chat_search");
    view.sync();
    expect($("#overview-ask").textContent).toBe("Search the web");
    expect(pills().map((p) => p.dataset.task)).toEqual([
      "integration_claude",
      "chat_chatgpt",
      "chat_gemini",
      "chat_copilot",
    ]);
    expect(store.focusId).toBe("chat_search");

    $("#overview-ask").click();
    expect(context.setView).toHaveBeenCalledWith("prompt");
    $("#overview-open").click();
    expect(context.openTarget).toHaveBeenCalledWith("chat_search");
  });

  it("rebuilds the cards only when what they show changes", () => {
    const { store, view, pills, $ } = overview();
    const [card, firstPill] = [$(".focus-card"), pills()[0]];
    store.attachNotice = "unrelated";
    view.sync();
    expect($(".focus-card")).toBe(card);
    expect(pills()[0]).toBe(firstPill);

    store.tasks[1].pillBadge = "error";
    view.sync();
    expect($(".focus-card")).toBe(card);
    expect(pills()[0]).not.toBe(firstPill);

    store.tasks[0].state = "finished";
    view.sync();
    expect($(".focus-card")).not.toBe(card);
  });

  it("badges a pill green with a check or red with an x", () => {
    const { store, view, pills } = overview();
    store.tasks[1].pillBadge = "finished";
    store.tasks[2].pillBadge = "error";
    view.sync();
    const discs = pills().map(
      (p) => (p.querySelector(".pill-badge-disc") as HTMLElement | null)?.style.backgroundColor,
    );
    expect(discs).toEqual(["rgb(34, 197, 94)", "rgb(244, 80, 94)", undefined, undefined]);
  });

  it("pops the card's mark only within 380 ms of a partner pick", () => {
    const { store, clock, view, pills, $ } = overview();
    store.partnerPickedAt = clock.now - 379;
    pills()[0].click();
    view.sync();
    expect($(".focus-card-head .mark").classList.contains("pop")).toBe(true);
    store.partnerPickedAt = clock.now - 380;
    pills()[0].click();
    view.sync();
    expect($(".focus-card-head .mark").classList.contains("pop")).toBe(false);
  });

  it("has no card and no open button without tasks", () => {
    const { $ } = overview({ claude: "off", chatgpt: "off", cursor: "off", copilot: "off" });
    expect($(".focus-card")).toBeNull();
    expect($("#overview-open").hidden).toBe(true);
  });

  it("keeps a service card's open detail until the focus moves, hiding the open button meanwhile", () => {
    const fake = fakeContext();
    const { store } = fake;
    store.tasks.push({ id: "integration_github", name: "GitHub", color: "#F4505E", state: "idle", steps: [] });
    store.focusId = "integration_github";
    const builder = vi.fn<ServiceCardBuilder>((task, _context, detail) =>
      makeElement("button", {
        class: "service",
        text: `${task.name}:${detail.open}`,
        onclick: () => detail.set("repos"),
      }),
    );
    const view = buildOverview(fake.context, builder);
    const $ = (sel: string) => view.element.querySelector(sel) as HTMLElement;
    expect($(".service").textContent).toBe("GitHub:null");
    $(".service").click();
    expect($(".service").textContent).toBe("GitHub:repos");
    expect($("#overview-open").hidden).toBe(true);

    store.setFocus("chat_chatgpt");
    view.sync();
    store.setFocus("integration_github");
    view.sync();
    expect($(".service").textContent).toBe("GitHub:null");
    expect($("#overview-open").hidden).toBe(false);
    expect(builder).toHaveBeenCalledTimes(3);
  });

  it.each([
    ["#10A37F", "rgb(93,240,204)"],
    ["#D4D4D4", "rgb(255,255,255)"],
    ["#000000", "rgb(77,77,77)"],
  ])("lightens %s on hover to %s", (colour, ink) => {
    expect(hoverInk(colour)).toBe(ink);
    expect(pillColours(colour)).toMatchObject({ "--pill-border": `${colour}24`, "--pill-shadow": `${colour}59` });
  });
});
