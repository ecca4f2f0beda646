import { describe, expect, it } from "vitest";
import { fallbackSettings } from "../../src/bridge/page-bridge";
// The back end's default settings as it writes them: its own tests hold them
// against this file byte for byte.
import backEndDefaults from "../../../tests/data/settings-default.json";

describe("the pages' fallback settings", () => {
  it("are the back end's default settings, key for key", () => {
    expect(fallbackSettings).toStrictEqual(backEndDefaults);
  });
});
