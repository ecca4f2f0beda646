import { describe, expect, it } from "vitest";
import { botTarget, chatHeight, inHoverZone, islandSize } from "../../src/island/layout";
import type { IslandMode } from "../../src/island/island-state";

describe("islandSize", () => {
  const cases: [string, IslandMode, string, number, boolean, [number, number, number]][] = [
    ["hidden", "hidden", "overview", 0, false, [184, 0, 14]],
    ["the pill", "compact", "prompt", 3, true, [288, 32, 14]],
    ["overview", "expanded", "overview", 0, false, [640, 160, 22]],
    ["drop area", "expanded", "upload", 0, false, [640, 176, 22]],
    ["greeting", "expanded", "greeting", 0, false, [640, 150, 22]],
    ["empty chat", "expanded", "prompt", 0, false, [640, 240, 22]],
    ["chat with one entry", "expanded", "prompt", 1, false, [640, 280, 22]],
    ["chat of five entries", "expanded", "prompt", 5, false, [640, 300, 22]],
    // 330 asked for; the window is 320 high, so the island stops there.
    ["chat with two entries and files", "expanded", "prompt", 2, true, [640, 320, 22]],
    ["an unknown view", "expanded", "mail", 0, false, [640, 160, 22]],
  ];
  it.each(cases)("%s", (_name, mode, view, entries, files, [width, height, radius]) => {
    expect(islandSize(mode, view, entries, files)).toEqual({ width, height, radius });
  });

  it("chatHeight grows by 40 an entry up to 300, plus 30 with files", () => {
    expect([0, 1, 2, 3, 9].map((n) => chatHeight(n, false))).toEqual([240, 280, 300, 300, 300]);
    expect(chatHeight(2, true)).toBe(330);
  });
});

describe("botTarget", () => {
  const cases: [string, IslandMode, string, number, number, [number, number, number, boolean]][] = [
    ["hidden", "hidden", "overview", 0, 0, [46, 16, 6, false]],
    ["the pill", "compact", "overview", 32, 0, [40, 16, 20, true]],
    ["overview, centred below the header", "expanded", "overview", 160, 0, [68, 101, 58, true]],
    ["a tall chat", "expanded", "prompt", 320, 0, [52, 181, 44, true]],
    ["drop area", "expanded", "upload", 176, 0, [140, 104, 62, true]],
    ["upload half way", "expanded", "uploading", 176, 0.5, [299, 103, 20, true]],
    ["greeting", "expanded", "greeting", 150, 0, [320, 90, 0, true]],
  ];
  it.each(cases)("%s", (_name, mode, view, height, progress, [cx, cy, diameter, visible]) => {
    expect(botTarget(mode, view, height, progress)).toEqual({ cx, cy, diameter, visible });
  });
});

describe("the hover zone", () => {
  it("is the centred island grown by 14 px, edges included", () => {
    // The pill: x 216..504, y 0..32.
    expect(inHoverZone(202, 10, 288, 32)).toBe(true);
    expect(inHoverZone(201.99, 10, 288, 32)).toBe(false);
    expect(inHoverZone(518, 46, 288, 32)).toBe(true);
    expect(inHoverZone(360, 46.01, 288, 32)).toBe(false);
    expect(inHoverZone(360, -14, 288, 32)).toBe(true);
  });
});
