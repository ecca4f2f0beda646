import { describe, expect, it, vi } from "vitest";
import { IslandStore } from "../../../src/island/island-state";
import { buildDropArea } from "../../../src/island/drops/drop-area";
import { buildUploadProgress } from "../../../src/island/drops/upload-progress";

describe("the drop area", () => {
  it("opens the picker from its whole card and turns green while a file is dragged over", () => {
    const store = new IslandStore();
    const pickFile = vi.fn();
    const view = buildDropArea({ store, pickFile });
    view.sync();
    expect(view.element.classList.contains("drag-over")).toBe(false);
    expect(view.element.textContent).toContain("Drop a file here, or click to choose");
    expect([...view.element.querySelectorAll(".drop-tags span")].map((t) => t.textContent)).toEqual([
      "PDF",
      "Images",
      "Code",
      "Docs",
    ]);
    store.fileDragOver = true;
    view.sync();
    expect(view.element.classList.contains("drag-over")).toBe(true);
    (view.element as HTMLButtonElement).click();
    expect(pickFile).toHaveBeenCalledOnce();
  });
});

describe("the upload progress", () => {
  it.each([
    [0, "Uploading report.pdf", "0 %", "0px", false],
    [0.424, "Uploading report.pdf", "42 %", `${0.424 * 526}px`, false],
    [0.999, "✓  report.pdf", "", `${0.999 * 526}px`, true],
  ])("at %s shows %s and %s", (progress, label, percent, width, done) => {
    const store = new IslandStore();
    store.uploadLabel = "report.pdf";
    store.uploadProgress = progress;
    const view = buildUploadProgress({ store });
    view.sync();
    const labelEl = view.element.querySelector(".upload-label")!;
    expect(labelEl.textContent).toBe(label);
    expect(labelEl.classList.contains("done")).toBe(done);
    expect(view.element.querySelector(".upload-percent")!.textContent).toBe(percent);
    expect((view.element.querySelector(".upload-fill") as HTMLElement).style.width).toBe(width);
  });
});
