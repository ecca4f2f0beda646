// @vitest-environment node
// The values the pages hold beside the back end: both sides are held against
// tests/data/shared-with-pages.json (the back end's tests hold its own), so
// that neither changes alone.
import { describe, expect, it } from "vitest";
import backEnd from "../../tests/data/shared-with-pages.json";
import controllerCss from "../src/island/controller.css?raw";
import { HOVER_MARGIN, WINDOW_HEIGHT, WINDOW_WIDTH } from "../src/island/layout";
import viteConfig, { pagePolicy } from "../vite.config";

/** The declarations of one rule of a style sheet, by property. */
function ruleOf(css: string, selector: string): Record<string, string> {
  const body = new RegExp(`(?:^|\\})\\s*${selector}\\s*\\{([^}]*)\\}`).exec(css)?.[1] ?? "";
  return Object.fromEntries(
    body
      .split(";")
      .map((declaration) => declaration.split(":").map((part) => part.trim()))
      .filter(([property, value]) => property && value),
  );
}

describe("the values the pages share with the back end", () => {
  it("are the island window's sizes and the hover margin", () => {
    expect({ width: WINDOW_WIDTH, height: WINDOW_HEIGHT }).toEqual(backEnd.islandWindow);
    expect(HOVER_MARGIN).toBe(backEnd.hoverMargin);
    // The strip that wakes the hidden island covers the collapsed window.
    const strip = ruleOf(controllerCss, "#wake-strip");
    expect(strip.width).toBe(`${backEnd.islandStrip.width}px`);
    expect(strip.height).toBe(`${backEnd.islandStrip.height}px`);
  });

  it("is the content security policy, also the development server's, which only adds its origins", () => {
    expect(pagePolicy).toBe(backEnd.contentSecurityPolicy);
    const served = viteConfig.server?.headers?.["Content-Security-Policy"];
    expect(served).toMatch(new RegExp(`^${pagePolicy.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}( \\S+)+$`));
  });
});
