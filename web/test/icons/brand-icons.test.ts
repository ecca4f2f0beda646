import { describe, expect, it } from "vitest";
import { brandIcons } from "../../src/icons/brand-icons";

describe("brand icons", () => {
  it("carries a path for every partner and service", () => {
    expect(Object.keys(brandIcons).sort()).toEqual([
      "calcom",
      "chatgpt",
      "claude",
      "copilot",
      "cursor",
      "github",
      "n8n",
      "notion",
      "resend",
      "stripe",
      "vercel",
    ]);
    for (const path of Object.values(brandIcons)) expect(path).toMatch(/^[Mm]/);
  });
});
