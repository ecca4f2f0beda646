import { describe, expect, it } from "vitest";
import { buildHeader } from "../../../src/island/views/header";
import { buildViews } from "../../../src/island/views/index";
import { buildNote } from "../../../src/island/views/note";
import { buildQuickSettings } from "../../../src/island/views/quick-settings";
import { fakeContext } from "./fake-context";

describe("the header", () => {
  it.each([
    ["overview", "tab-overview"],
    ["empty", "tab-overview"],
    ["prompt", "tab-ask"],
    ["upload", "tab-drop"],
    ["settings", "tab-settings"],
    ["note", null],
    ["uploading", null],
  ])("in %s selects %s", (view, selected) => {
    const { store, context } = fakeContext();
    const header = buildHeader(context);
    store.view = view;
    header.sync();
    const on = [...header.element.querySelectorAll(".selected")].map((b) => b.id);
    expect(on).toEqual(selected ? [selected] : []);
  });

  it("shows each tab's view and fills the gear on the settings", () => {
    const { store, context } = fakeContext();
    const header = buildHeader(context);
    const tabs = [...header.element.querySelectorAll("button")];
    expect(tabs.map((t) => t.title)).toEqual(["Overview", "Ask", "Drop", "Settings"]);
    tabs.forEach((t) => t.click());
    expect(context.setView.mock.calls.map(([v]) => v)).toEqual(["overview", "prompt", "upload", "settings"]);
    const gearPath = () => header.element.querySelector("#tab-settings path")!.getAttribute("d");
    const outline = gearPath();
    header.sync();
    expect(gearPath()).not.toBe(outline);
    store.view = "overview";
    header.sync();
    expect(gearPath()).toBe(outline);
  });
});

describe("the quick settings and the note", () => {
  it("mark the current auto-close choice and pass a choice on", () => {
    const { store, context } = fakeContext();
    store.settings.autoCloseInterval = 15.4;
    const view = buildQuickSettings(context);
    const $ = (sel: string) => view.element.querySelector(sel) as HTMLElement;
    expect($("#auto-close-label").textContent).toBe("Auto-close · 15s");
    expect(view.element.querySelectorAll(".current")).toHaveLength(0);
    store.settings.autoCloseInterval = 30;
    view.sync();
    expect([...view.element.querySelectorAll(".current")].map((b) => b.textContent)).toEqual(["30s"]);

    $("#auto-close-10").click();
    expect(context.setAutoClose).toHaveBeenCalledWith(10);
    $("#open-settings").click();
    expect(context.openSettingsWindow).toHaveBeenCalledOnce();
  });

  it("the note shows the store's message as text", () => {
    const { store, context } = fakeContext();
    const view = buildNote(context);
    store.noteMessage = "<b>실패</b>";
    view.sync();
    expect(view.element.querySelector("#note-message")!.textContent).toBe("<b>실패</b>");
    expect(view.element.querySelector("b")).toBeNull();
  });
});

describe("buildViews", () => {
  it("builds the header and each view under its name, the chat with its focus", () => {
    const { context } = fakeContext();
    const { header, views } = buildViews(context, () => {});
    expect(header?.element.id).toBe("island-header");
    expect(Object.entries(views).map(([name, view]) => [name, view.element.dataset.view])).toEqual([
      ["overview", "overview"],
      ["empty", "empty"],
      ["note", "note"],
      ["settings", "settings"],
      ["prompt", "prompt"],
    ]);
    expect(views.prompt?.focus).toBeTypeOf("function");
  });
});
