import { describe, expect, it } from "vitest";
import { fallbackSettings } from "../../src/bridge/page-bridge";
import { autoCloseFromField, clampAutoClose } from "../../src/settings/auto-close";
import { modelChoices } from "../../src/settings/model-choices";
import { mergeSettings } from "../../src/settings/settings-model";
import { privacyHint } from "../../src/settings/site";
import { asRelease, updateRowView } from "../../src/settings/update-status";

describe("auto-close field", () => {
  it.each([
    ["0", 15],
    ["", 15],
    ["  ", 15],
    ["abc", 15],
    ["200", 120],
    ["3", 5],
    ["-4", 5],
    ["7.5", 7.5],
    ["5", 5],
    ["120", 120],
    ["30", 30],
  ])("%j stores %d", (text, stored) => {
    expect(autoCloseFromField(text)).toBe(stored);
  });

  it("holds numbers outside the range to it", () => {
    expect(clampAutoClose(Number.NaN)).toBe(15);
    expect(clampAutoClose(Infinity)).toBe(120);
    expect(clampAutoClose(0.5)).toBe(5);
  });
});

describe("model drop-down", () => {
  it("offers the three models, and an unknown one last", () => {
    const ids = (model: string) => modelChoices(model).map((o) => o.id);
    expect(ids("claude-sonnet-5")).toEqual(["claude-opus-5", "claude-sonnet-5", "claude-haiku-4-5"]);
    expect(modelChoices("claude-next").at(-1)).toEqual({ id: "claude-next", text: "claude-next" });
    expect(ids("")).toHaveLength(4);
  });
});

describe("update row", () => {
  it("names a new version and offers it; null says it is the newest", () => {
    expect(updateRowView({ version: "1.0.3", url: "", notes: "" })).toEqual({
      hint: "새 버전 1.0.3이 나왔어요.",
      showDownload: true,
    });
    expect(updateRowView(null)).toEqual({ hint: "최신 버전이에요.", showDownload: false });
  });

  it("takes only records with a version text", () => {
    expect(asRelease({ version: "1.0.3" })).toEqual({ version: "1.0.3", url: "", notes: "" });
    for (const value of [null, "1.0.3", { version: 3 }, {}, 0]) expect(asRelease(value)).toBeNull();
  });
});

describe("settings record", () => {
  it("lets the incoming fields win and ignores what is no record", () => {
    const held = { ...fallbackSettings };
    expect(mergeSettings(held, { model: "m", checkUpdates: false })).toEqual({
      ...fallbackSettings,
      model: "m",
      checkUpdates: false,
    });
    expect(mergeSettings(held, null)).toBe(held);
    expect(mergeSettings(held, [1, 2])).toBe(held);
  });

  it("names the site's host in the privacy hint", () => {
    expect(privacyHint("example.test")).toBe(
      "사용 기록은 보내지 않아요. 네트워크 요청은 직접 연결한 AI 서비스와 새 버전 확인(example.test)에만 가요.",
    );
  });
});
