import { beforeEach, describe, expect, it } from "vitest";
import { IslandStore } from "../../../src/island/island-state";
import { MiniGrid, nextSlots, slotCentre } from "../../../src/island/scenes/mini-grid";
import { stubCanvas } from "../fake-canvas";

describe("nextSlots", () => {
  const cases: [string, string[], string[], string[]][] = [
    ["fills from empty", [], ["b", "c", "d", "e"], ["b", "c", "d", "e"]],
    ["keeps four of five", [], ["a", "b", "c", "d", "e"], ["a", "b", "c", "d"]],
    ["a newcomer takes the leaver's slot", ["b", "c", "d", "e"], ["x", "b", "d", "e"], ["b", "x", "d", "e"]],
    ["minis move up when one leaves alone", ["b", "c", "d", "e"], ["b", "d", "e"], ["b", "d", "e"]],
    ["the swapped-out partner takes the freed slot", ["b", "c", "d", "e"], ["a", "b", "d", "e"], ["b", "a", "d", "e"]],
    ["two leave, one joins", ["b", "c", "d", "e"], ["b", "x", "e"], ["b", "x", "e"]],
    ["a late newcomer is appended", ["b", "c"], ["b", "c", "d"], ["b", "c", "d"]],
    ["unchanged order stays", ["c", "b"], ["b", "c"], ["c", "b"]],
  ];
  it.each(cases)("%s", (_name, current, candidates, expected) => {
    expect(nextSlots(current, candidates)).toEqual(expected);
  });
});

describe("MiniGrid", () => {
  let store: IslandStore;
  let grid: MiniGrid;
  beforeEach(() => {
    stubCanvas();
    store = new IslandStore();
    store.loadIntegrationTasks(); // Claude, ChatGPT, Cursor, 검색, Copilot; focus Claude
    grid = new MiniGrid();
    document.body.replaceChildren(grid.element);
  });

  const slots = () =>
    [...grid.element.querySelectorAll<HTMLElement>(".mini")].map((el) => [
      el.dataset.task,
      el.style.left,
      el.style.top,
    ]);

  it("shows the other four partners in their slots, reusing minis as the focus moves", () => {
    grid.sync(store.tasks, store.focusId);
    expect(grid.shown).toEqual(["chat_chatgpt", "chat_gemini", "chat_search", "chat_copilot"]);
    expect(slots()).toEqual([
      ["chat_chatgpt", "-6px", "-6px"],
      ["chat_gemini", "10px", "-6px"],
      ["chat_search", "-6px", "10px"],
      ["chat_copilot", "10px", "10px"],
    ]);
    const copilot = grid.engineOf("chat_copilot");
    store.setFocus("chat_gemini");
    grid.sync(store.tasks, store.focusId);
    expect(grid.shown).toEqual(["chat_chatgpt", "integration_claude", "chat_search", "chat_copilot"]);
    expect(grid.engineOf("chat_copilot")).toBe(copilot);
    expect(grid.engineOf("chat_gemini")).toBeNull();
  });

  it("badges a mini with its task's badge, or error while the task is in error", () => {
    store.tasks[1].pillBadge = "finished";
    store.tasks[2].state = "error";
    grid.sync(store.tasks, store.focusId);
    const badge = (id: string) => grid.element.querySelector<HTMLElement>(`[data-task="${id}"] .mini-badge`)!;
    expect(badge("chat_chatgpt").hidden).toBe(false);
    expect(badge("chat_chatgpt").style.background).toBe("rgb(34, 197, 94)");
    expect(badge("chat_gemini").style.background).toBe("rgb(244, 80, 94)");
    expect(badge("chat_search").hidden).toBe(true);
    expect(grid.engineOf("chat_gemini")?.state).toBe("error");
    store.tasks[1].pillBadge = undefined;
    grid.sync(store.tasks, store.focusId);
    expect(badge("chat_chatgpt").hidden).toBe(true);
  });

  it("a press on a mini reports its slot centre and does not reach the island", () => {
    const picks: [string, number, number][] = [];
    grid.onPick = (id, x, y) => picks.push([id, x, y]);
    let reachedIsland = false;
    document.body.addEventListener("mousedown", () => (reachedIsland = true));
    grid.sync(store.tasks, store.focusId);
    grid.element
      .querySelector('[data-task="chat_copilot"]')!
      .dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(picks).toEqual([["chat_copilot", slotCentre(3).x, slotCentre(3).y]]);
    expect(picks[0].slice(1)).toEqual([22.5, 22.5]);
    expect(reachedIsland).toBe(false);
  });
});
