import { describe, expect, it } from "vitest";
import { failureText } from "../../src/island/failure-text";

describe("a failure's text", () => {
  it.each([
    [new Error("Error: quota reached"), "quota reached"],
    [new Error("Error:\t  no session"), "no session"],
    [new Error("Claude Code 대화를 시작하지 못했어요. Error: x"), "Claude Code 대화를 시작하지 못했어요. Error: x"],
    ["Error: thrown text", "thrown text"],
    [new Error("error: lower case stays"), "error: lower case stays"],
  ])("of %s is %j", (error, text) => {
    expect(failureText(error)).toBe(text);
  });
});
