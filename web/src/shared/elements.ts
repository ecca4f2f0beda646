// The small element builders every page shares.

// Element builders. Outside text (answers, errors, names, paths) goes in as
// "text" or as string children, never as "html": that key is for the program's
// own constant markup.

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Listener = (event: any) => void;
export type AttributeValue = string | number | boolean | null | undefined | Listener;
export type Attributes = Record<string, AttributeValue>;
export type Child = Node | string | null | undefined | false;

export function makeElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attrs?: Attributes | null,
  ...children: Child[]
): HTMLElementTagNameMap[K];
export function makeElement(tag: string, attrs?: Attributes | null, ...children: Child[]): HTMLElement;
export function makeElement(tag: string, attrs?: Attributes | null, ...children: Child[]): HTMLElement {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs ?? {})) {
    if (value === null || value === undefined || value === false) continue;
    if (key === "class") el.className = String(value);
    else if (key === "text") el.textContent = String(value);
    else if (key === "html") el.innerHTML = String(value);
    else if (key.startsWith("on")) {
      // Only functions become listeners; a handler attribute is never set from text.
      if (typeof value === "function") el.addEventListener(key.slice(2).toLowerCase(), value);
    } else if (key === "style") el.setAttribute("style", String(value));
    else el.setAttribute(key, value === true ? "" : String(value));
  }
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    el.append(typeof child === "string" ? document.createTextNode(child) : child);
  }
  return el;
}

const SVG_NS = "http://www.w3.org/2000/svg";

export interface SvgIconOptions {
  strokeWidth?: number;
  fill?: string;
}

/** An inline 24 x 24 icon of one path: stroked with a stroke width, else filled. */
export function svgIcon(pathData: string, size = 14, options: SvgIconOptions = {}): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("width", String(size));
  svg.setAttribute("height", String(size));
  svg.setAttribute("aria-hidden", "true");
  const path = document.createElementNS(SVG_NS, "path");
  path.setAttribute("d", pathData);
  if (options.strokeWidth !== undefined) {
    path.setAttribute("fill", "none");
    path.setAttribute("stroke", "currentColor");
    path.setAttribute("stroke-width", String(options.strokeWidth));
    path.setAttribute("stroke-linecap", "round");
    path.setAttribute("stroke-linejoin", "round");
  } else {
    path.setAttribute("fill", options.fill ?? "currentColor");
  }
  svg.append(path);
  return svg;
}

export function clearChildren(el: Element): void {
  while (el.firstChild) el.removeChild(el.firstChild);
}

/** A round colour dot; the style sheet rounds it. */
export function dot(colour: string, size = 7): HTMLSpanElement {
  const el = document.createElement("span");
  el.className = "dot";
  el.style.width = `${size}px`;
  el.style.height = `${size}px`;
  el.style.background = colour;
  return el;
}
