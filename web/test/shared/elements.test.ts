import { describe, expect, it, vi } from "vitest";
import { clearChildren, dot, makeElement, svgIcon } from "../../src/shared/elements";

describe("element builders", () => {
  it("makeElement applies attributes and children as described", () => {
    const onClick = vi.fn();
    const el = makeElement(
      "div",
      {
        class: "pill on",
        title: "<b>x</b>",
        disabled: true,
        hidden: false,
        "data-n": 3,
        "aria-label": null,
        tabindex: undefined,
        style: "width: 12px",
        onclick: onClick,
        onMouseEnter: "alert(1)",
      },
      "a <i>b</i>",
      null,
      false,
      makeElement("span", { text: "<img src=x onerror=alert(1)>" }),
      undefined,
    );
    expect(el.className).toBe("pill on");
    expect(el.getAttribute("title")).toBe("<b>x</b>");
    expect(el.getAttribute("disabled")).toBe("");
    expect(el.hasAttribute("hidden")).toBe(false);
    expect(el.getAttribute("data-n")).toBe("3");
    expect(el.hasAttribute("aria-label")).toBe(false);
    expect(el.hasAttribute("tabindex")).toBe(false);
    expect(el.style.width).toBe("12px");
    expect(el.hasAttribute("onMouseEnter")).toBe(false);
    expect(el.hasAttribute("onmouseenter")).toBe(false);
    expect(el.hasAttribute("onclick")).toBe(false);

    expect(el.childNodes).toHaveLength(2);
    expect(el.childNodes[0].nodeType).toBe(Node.TEXT_NODE);
    expect(el.textContent).toBe("a <i>b</i><img src=x onerror=alert(1)>");
    expect(el.querySelector("i, img")).toBeNull();

    el.click();
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("makeElement's html key sets markup", () => {
    const el = makeElement("div", { html: "<em>own</em>" });
    expect(el.querySelector("em")?.textContent).toBe("own");
  });

  it("svgIcon draws filled or stroked paths", () => {
    const filled = svgIcon("M0 0h24v24H0z");
    expect(filled.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(filled.getAttribute("width")).toBe("14");
    expect(filled.getAttribute("height")).toBe("14");
    expect(filled.getAttribute("aria-hidden")).toBe("true");
    const fp = filled.querySelector("path")!;
    expect(fp.getAttribute("d")).toBe("M0 0h24v24H0z");
    expect(fp.getAttribute("fill")).toBe("currentColor");
    expect(fp.hasAttribute("stroke")).toBe(false);

    expect(svgIcon("M1 1", 19, { fill: "#D97757" }).querySelector("path")!.getAttribute("fill")).toBe("#D97757");

    const stroked = svgIcon("M5 12l5 5L20 7", 12, { strokeWidth: 2.4 });
    expect(stroked.getAttribute("width")).toBe("12");
    const sp = stroked.querySelector("path")!;
    expect(sp.getAttribute("fill")).toBe("none");
    expect(sp.getAttribute("stroke")).toBe("currentColor");
    expect(sp.getAttribute("stroke-width")).toBe("2.4");
    expect(sp.getAttribute("stroke-linecap")).toBe("round");
    expect(sp.getAttribute("stroke-linejoin")).toBe("round");
  });

  it("dot and clearChildren", () => {
    const d = dot("#10A37F");
    expect(d.tagName).toBe("SPAN");
    expect(d.className).toBe("dot");
    expect(d.style.width).toBe("7px");
    expect(d.style.height).toBe("7px");
    expect(d.style.background).toMatch(/rgb\(16, 163, 127\)|#10a37f/i);
    expect(dot("#fff", 5).style.width).toBe("5px");

    const parent = makeElement("div", null, "a", makeElement("b"), "c");
    clearChildren(parent);
    expect(parent.childNodes).toHaveLength(0);
  });
});
