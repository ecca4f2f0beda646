import { describe, expect, it, vi } from "vitest";
import { DROP_TITLE, UploadCanvas, drawUploadFrame, type UploadContext } from "../../../src/island/drops/upload-canvas";
import { UploadSequence } from "../../../src/island/drops/upload-sequence";
import type { UploadFrame } from "../../../src/island/drops/upload-frame";

interface Call {
  op: string;
  args: unknown[];
}

/** A 2D context that records every call; gradients record their stops. */
function recordingContext(): { ctx: UploadContext; calls: Call[] } {
  const calls: Call[] = [];
  const state: Record<string | symbol, unknown> = {};
  const gradient = () => ({ addColorStop: (...args: unknown[]) => calls.push({ op: "stop", args }) });
  const ctx = new Proxy(state, {
    get(target, key) {
      if (key in target) return target[key];
      if (key === "createRadialGradient" || key === "createLinearGradient") return gradient;
      return (...args: unknown[]) => calls.push({ op: String(key), args });
    },
    set(target, key, value) {
      target[key] = value;
      calls.push({ op: `=${String(key)}`, args: [value] });
      return true;
    },
  });
  return { ctx: ctx as unknown as UploadContext, calls };
}

/** Frames of a whole drop: hovering, then every 50 ms after the drop until the end. */
function framesOfADrop(): UploadFrame[] {
  let now = 0;
  const seq = new UploadSequence(() => now);
  seq.enterZone(400, 40);
  const frames: UploadFrame[] = [];
  for (let i = 0; i < 20; i++) {
    now += 0.05;
    seq.updateCursor(400 - i * 10, 40);
    frames.push(seq.frame());
  }
  seq.performDrop(2.4);
  for (let i = 0; i <= 100; i++) {
    frames.push(seq.frame());
    now += 0.05;
  }
  return frames;
}

const texts = (calls: Call[]) => calls.filter((c) => c.op === "fillText").map((c) => c.args[0]);

describe("drawing the drop animation", () => {
  it("draws every frame of a drop with finite numbers only", () => {
    const { ctx, calls } = recordingContext();
    for (const frame of framesOfADrop()) drawUploadFrame(ctx, frame, frame.h, "report.pdf");
    const bad = calls.filter((c) => c.args.some((a) => typeof a === "number" && !Number.isFinite(a)));
    expect(bad).toEqual([]);
  });

  it("shows the drop text before the drop, the percentage during the upload and the check after it", () => {
    const frames = framesOfADrop();
    const at = (h: number) => frames.find((f) => f.dropped && f.h >= h)!;
    const drawn = (frame: UploadFrame) => {
      const { ctx, calls } = recordingContext();
      drawUploadFrame(ctx, frame, 1, "report.pdf");
      return calls;
    };

    const hovering = drawn(frames[5]);
    expect(texts(hovering)).toEqual([DROP_TITLE, "PDF", "Images", "Code", "Docs"]);

    const uploading = drawn(at(4.3));
    expect(texts(uploading)).toEqual(["Uploading report.pdf", `${Math.round(at(4.3).progress * 100)} %`]);
    expect(uploading.some((c) => c.op === "=filter" && c.args[0] === "blur(3px)")).toBe(true);

    const done = drawn(at(5.7));
    expect(texts(done)).toEqual(["Uploading report.pdf"]);
    expect(done.filter((c) => c.op === "lineTo").length).toBeGreaterThanOrEqual(2);

    // The file is cut into slices while it is sucked in.
    const sucking = drawn(at(2.2));
    expect(sucking.filter((c) => c.op === "clip").length).toBeGreaterThan(28);
  });

  it("offers the click target only before the drop, while the drop area shows", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const layer = document.createElement("div");
    const canvas = new UploadCanvas(layer, { label: () => "file", onPick: () => {} });
    const frames = framesOfADrop();
    canvas.draw(frames[3], 0);
    expect(layer.classList.contains("on")).toBe(true);
    expect(canvas.clickTarget.hidden).toBe(false);
    canvas.draw(
      frames.find((f) => f.dropped)!,
      0,
    );
    expect(canvas.clickTarget.hidden).toBe(true);
    canvas.draw(frames[3], 0);
    canvas.hideButtons();
    expect(layer.classList.contains("on")).toBe(false);
    expect(canvas.clickTarget.hidden).toBe(true);
  });
});
