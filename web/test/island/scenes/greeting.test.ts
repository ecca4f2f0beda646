import { beforeEach, describe, expect, it } from "vitest";
import { GreetingScene } from "../../../src/island/scenes/greeting";
import { stubCanvas } from "../fake-canvas";
import { FakeClock } from "../fake-clock";

describe("GreetingScene", () => {
  let clock: FakeClock;
  let scene: GreetingScene;
  let completions: number[];
  beforeEach(() => {
    stubCanvas();
    clock = new FakeClock();
    scene = new GreetingScene(clock);
    completions = [];
    scene.onComplete = () => completions.push(clock.now());
    scene.start();
  });

  it("completes once, at 3 s from a frame or at 3.05 s from its timer", () => {
    const canvas = document.createElement("canvas");
    clock.advance(2990);
    scene.draw(canvas);
    expect(completions).toEqual([]);
    clock.advance(10);
    scene.draw(canvas);
    expect(completions).toEqual([3000]);
    clock.advance(1000);
    scene.draw(canvas);
    expect(completions).toEqual([3000]);

    const quiet = new GreetingScene(clock);
    const at: number[] = [];
    quiet.onComplete = () => at.push(clock.now());
    quiet.start();
    clock.advance(5000);
    expect(at).toEqual([4000 + 3050]);
  });

  it("fades out between 3.3 and 3.64 s, or from an interruption, which never completes", () => {
    expect(scene.fade(3.3)).toBe(1);
    expect(scene.fade(3.47)).toBeCloseTo(0.5, 9);
    expect(scene.fade(3.64)).toBe(0);
    clock.advance(2000);
    scene.interrupt();
    expect(scene.fade(2.17)).toBeCloseTo(0.5, 9);
    expect(scene.fade(2.34)).toBe(0);
    clock.advance(3000);
    scene.draw(document.createElement("canvas"));
    expect(completions).toEqual([]);
  });

  it("keeps the card while the pointer holds it, and fades it once the greeting is left", () => {
    clock.advance(1000);
    scene.hold();
    for (const e of [3.3, 3.64, 6, 10.9]) expect(scene.fade(e)).toBe(1);
    const canvas = document.createElement("canvas");
    clock.advance(2000);
    scene.draw(canvas);
    expect(completions).toEqual([3000]);
    clock.advance(8000);
    scene.interrupt();
    expect(scene.fade(11.17)).toBeCloseTo(0.5, 9);
    expect(scene.fade(11.34)).toBe(0);

    // A new greeting is not held.
    scene.start();
    expect(scene.fade(3.64)).toBe(0);
  });

  it("brings a card that had begun to fade back smoothly when the pointer holds it late", () => {
    // The fade as drawn, every 10 ms: it never steps further than the
    // fade-out's own pace.
    const pace = 0.01 / 0.34 + 1e-9;
    const watch = (until: number) => {
      const seen: number[] = [];
      while (clock.now() < until) {
        clock.advance(10);
        seen.push(scene.fade(scene.elapsed()));
      }
      for (let i = 1; i < seen.length; i++) expect(Math.abs(seen[i] - seen[i - 1])).toBeLessThanOrEqual(pace);
      return seen;
    };
    watch(3450);
    const before = scene.fade(3.45);
    expect(before).toBeGreaterThan(0.4);
    expect(before).toBeLessThan(0.7);
    scene.hold();
    expect(scene.fade(3.45)).toBeCloseTo(before, 9);
    expect(watch(4000).at(-1)).toBe(1);
    expect(scene.fade(9)).toBe(1);

    // Left while it comes back: it falls again from where it was.
    scene.start();
    watch(clock.now() + 3500);
    scene.hold();
    watch(clock.now() + 50);
    const rising = scene.fade(scene.elapsed());
    expect(rising).toBeLessThan(1);
    scene.interrupt();
    expect(scene.fade(scene.elapsed())).toBeCloseTo(rising, 9);
    expect(watch(clock.now() + 400).at(-1)).toBe(0);
  });

  it("draws on a 640 x 150 canvas at the device pixel ratio limited to 2", () => {
    const canvas = document.createElement("canvas");
    const ratio = window.devicePixelRatio;
    for (const [dpr, width] of [
      [1, 640],
      [1.5, 960],
      [3, 1280],
    ] as const) {
      window.devicePixelRatio = dpr;
      scene.draw(canvas);
      expect([canvas.width, canvas.style.width]).toEqual([width, "640px"]);
    }
    window.devicePixelRatio = ratio;
  });
});
