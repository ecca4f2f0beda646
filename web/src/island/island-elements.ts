// The island's elements: the wake strip above the island, the island with its
// clip (greeting, drop layer, content with the views), the bot and its glow,
// the mini grid, the swap canvas and the auto-close countdown.

import { makeElement } from "../shared/elements";
import { EXPANDED_WIDTH } from "./layout";
import { GREETING_HEIGHT, GREETING_WIDTH } from "./scenes/greeting";

export interface IslandElements {
  wakeStrip: HTMLElement;
  island: HTMLElement;
  clip: HTMLElement;
  greetingCanvas: HTMLCanvasElement;
  uploadLayer: HTMLElement;
  content: HTMLElement;
  views: HTMLElement;
  swapCanvas: HTMLCanvasElement;
  countdown: HTMLElement;
}

/** The parts built elsewhere that the island holds. */
export interface IslandParts {
  botGlow: HTMLElement;
  botCanvas: HTMLCanvasElement;
  miniGrid: HTMLElement;
}

/** Builds the elements into `root`. */
export function buildIslandElements(root: HTMLElement, parts: IslandParts): IslandElements {
  const greetingCanvas = makeElement("canvas", { id: "greeting-canvas" });
  greetingCanvas.style.width = `${GREETING_WIDTH}px`;
  greetingCanvas.style.height = `${GREETING_HEIGHT}px`;
  const uploadLayer = makeElement("div", { id: "upload-layer" });
  uploadLayer.style.width = `${EXPANDED_WIDTH}px`;
  const views = makeElement("div", { id: "views" });
  const content = makeElement("div", { id: "content" }, views);
  const clip = makeElement("div", { id: "island-clip" }, greetingCanvas, uploadLayer, content);
  const swapCanvas = makeElement("canvas", { id: "swap-canvas" });
  const countdown = makeElement("div", { id: "countdown" });
  const island = makeElement(
    "div",
    { id: "island" },
    clip,
    parts.botGlow,
    parts.botCanvas,
    parts.miniGrid,
    swapCanvas,
    countdown,
  );
  const wakeStrip = makeElement("div", { id: "wake-strip" });
  root.append(wakeStrip, island);
  return { wakeStrip, island, clip, greetingCanvas, uploadLayer, content, views, swapCanvas, countdown };
}
