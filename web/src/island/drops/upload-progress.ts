// The upload progress view ("uploading"): the upload label and percentage
// above a green progress bar, from the store's upload label and progress.

import { makeElement } from "../../shared/elements";
import type { IslandStore } from "../island-state";
import { percentText } from "./upload-canvas";
import { card } from "../views/parts";
import "./drops.css";

/** The bar's full width (px). */
export const UPLOAD_TRACK_WIDTH = 526;

export interface UploadProgressView {
  element: HTMLElement;
  sync(): void;
}

/** The label and percentage texts; complete at 0.999 or more. */
export function progressTexts(label: string, progress: number): { label: string; percent: string; done: boolean } {
  const done = progress >= 0.999;
  return done
    ? { label: `✓  ${label}`, percent: "", done }
    : { label: `Uploading ${label}`, percent: percentText(progress), done };
}

export function buildUploadProgress(context: { readonly store: IslandStore }): UploadProgressView {
  const { store } = context;
  const label = makeElement("span", { class: "upload-label" });
  const percent = makeElement("span", { class: "upload-percent" });
  const fill = makeElement("span", { class: "upload-fill" });
  const element = card(
    "washed upload-progress",
    makeElement("div", { class: "upload-row" }, label, percent),
    makeElement("div", { class: "upload-track" }, fill),
  );
  return {
    element,
    sync() {
      const progress = Math.min(1, Math.max(0, store.uploadProgress));
      const texts = progressTexts(store.uploadLabel, progress);
      label.textContent = texts.label;
      label.classList.toggle("done", texts.done);
      percent.textContent = texts.percent;
      fill.style.width = `${progress * UPLOAD_TRACK_WIDTH}px`;
    },
  };
}
