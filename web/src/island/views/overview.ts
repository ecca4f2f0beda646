// The overview: the card of the focused task on the left, pills of the other
// tasks on the right. A chat partner's card is built here; a service's card
// comes from the integration cards' builder when one is given.

import { dot, makeElement, svgIcon } from "../../shared/elements";
import { icons } from "../../icons/icons";
import { chatProviders, isChatTask, type IslandTask } from "../island-state";
import { markOf, taskMark } from "../marks";
import type { CardDetail, ServiceCardBuilder } from "../service-card";
import type { IslandView, ViewContext } from "../view-context";
import { BADGE_COLOURS, chatActionText, focusCardKey, pillColours, pillTasks, pillsKey } from "./overview-model";
import { card, viewElement } from "./parts";

function chatCard(context: ViewContext, task: IslandTask): HTMLElement {
  const cli = chatProviders[task.id]?.cli ?? "";
  return makeElement(
    "div",
    { class: "focus-card chat-card-summary", "data-task": task.id },
    makeElement(
      "div",
      { class: "focus-card-head" },
      taskMark(context, task.id, 11, task.color),
      makeElement("span", { class: "focus-card-name", text: task.name }),
      makeElement("span", { class: "focus-card-kind", text: "Chat" }),
    ),
    makeElement("div", { class: "focus-card-status" }, dot(task.color, 5), makeElement("span", { text: cli })),
    makeElement("button", {
      class: "link-button focus-card-action",
      id: "overview-ask",
      type: "button",
      style: `color: ${task.color}`,
      text: chatActionText(task),
      onclick: () => context.setView("prompt"),
    }),
  );
}

/** Without the integration cards' builder: the service's head line alone. */
function plainServiceCard(task: IslandTask, context: ViewContext): HTMLElement {
  return makeElement(
    "div",
    { class: "focus-card", "data-task": task.id },
    makeElement(
      "div",
      { class: "focus-card-head" },
      taskMark(context, task.id, 11, task.color),
      makeElement("span", { class: "focus-card-name", text: task.name }),
      makeElement("span", { class: "focus-card-kind", text: "Integration" }),
    ),
  );
}

function badge(kind: "finished" | "error"): HTMLElement {
  const colour = BADGE_COLOURS[kind];
  const icon = kind === "finished" ? svgIcon(icons.check, 8, { strokeWidth: 3.4 }) : svgIcon(icons.xMark, 8);
  return makeElement(
    "span",
    { class: `pill-badge ${kind}` },
    makeElement(
      "span",
      { class: "pill-badge-disc", style: `background-color: ${colour}; box-shadow: 0 0 4px ${colour}99` },
      icon,
    ),
  );
}

function pill(context: ViewContext, task: IslandTask): HTMLElement {
  const style = Object.entries(pillColours(task.color))
    .map(([name, value]) => `${name}: ${value}`)
    .join("; ");
  return makeElement(
    "button",
    {
      class: "pill",
      type: "button",
      "data-task": task.id,
      title: task.name,
      style,
      onclick: () => context.setFocus(task.id),
    },
    makeElement("span", { class: "pill-mark", style: `color: ${task.color}` }, svgIcon(markOf(task.id), 19)),
    makeElement("span", { class: "pill-name" }, makeElement("span", { text: task.name })),
    task.pillBadge ? badge(task.pillBadge) : null,
  );
}

export function buildOverview(context: ViewContext, serviceCard?: ServiceCardBuilder): IslandView {
  const store = context.store;
  const focusSlot = makeElement("div", { class: "focus-slot" });
  const openButton = makeElement(
    "button",
    {
      class: "open-button",
      id: "overview-open",
      type: "button",
      title: "Open",
      "aria-label": "Open",
      onclick: () => {
        const task = store.focusTask();
        if (task) context.openTarget(task.id);
      },
    },
    svgIcon(icons.arrowUpRight, 9),
  );
  const focusCard = card("overview-focus", openButton, focusSlot);
  const grid = makeElement("div", { class: "pill-grid", id: "overview-pills" });
  const element = viewElement(
    "overview",
    makeElement("div", { class: "overview" }, focusCard, card("overview-others", grid)),
  );

  let detailOf: string | null = null;
  let openDetail: string | null = null;
  const detail: CardDetail = {
    get open() {
      return openDetail;
    },
    set(next) {
      openDetail = next;
      sync();
    },
  };
  let lastFocusKey: string | null = null;
  let lastPillsKey: string | null = null;

  function buildFocus(task: IslandTask | null): HTMLElement | null {
    if (!task) return null;
    if (isChatTask(task.id)) return chatCard(context, task);
    return (serviceCard ?? plainServiceCard)(task, context, detail);
  }

  function sync(): void {
    const task = store.focusTask();
    // A detail belongs to the task it was opened on.
    if ((task?.id ?? null) !== detailOf) {
      detailOf = task?.id ?? null;
      openDetail = null;
    }
    const focusKey = focusCardKey(store, task, openDetail);
    if (focusKey !== lastFocusKey) {
      lastFocusKey = focusKey;
      const built = buildFocus(task);
      focusSlot.replaceChildren(...(built ? [built] : []));
    }
    openButton.hidden = !task || openDetail !== null;

    const shown = pillTasks(store);
    const key = pillsKey(shown);
    if (key !== lastPillsKey) {
      lastPillsKey = key;
      grid.replaceChildren(...shown.map((t) => pill(context, t)));
    }
  }
  sync();
  return { element, sync };
}
