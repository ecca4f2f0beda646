import { describe, expect, it } from "vitest";
import { turnsOf } from "../../../src/island/views/chat-history";

describe("the history as sent", () => {
  it("leaves out the keys without a value", () => {
    expect(
      turnsOf([
        { id: 1, role: "user", content: "plain" },
        { id: 2, role: "user", content: "with files", files: ["a.txt"], paths: ["/inbox/a.txt"] },
        { id: 3, role: "assistant", content: "answer", provider: "Claude", color: "#D97757" },
        { id: 4, role: "assistant", content: "no provider" },
      ]),
    ).toEqual([
      { role: "user", content: "plain" },
      { role: "user", content: "with files", files: ["/inbox/a.txt"] },
      { role: "assistant", content: "answer", provider: "Claude" },
      { role: "assistant", content: "no provider" },
    ]);
  });
});
