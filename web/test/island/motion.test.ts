import { describe, expect, it } from "vitest";
import { Animator, Spring, ease } from "../../src/island/motion";

describe("Spring", () => {
  it("sub-steps at 240 Hz, velocity before value", () => {
    const one = new Spring(0);
    one.target = 1;
    one.step(1 / 60);
    expect(one.value).toBeCloseTo(0.0253193046, 9);
    expect(one.velocity).toBeCloseTo(2.3322334023, 9);

    const four = new Spring(0);
    four.target = 1;
    for (let i = 0; i < 4; i++) four.step(1 / 240);
    expect(four.value).toBeCloseTo(one.value, 12);

    const long = new Spring(0);
    long.target = 1;
    long.step(0.05); // twelve sub-steps
    expect(long.value).toBeCloseTo(0.1589731942, 9);
  });

  it("overshoots a little at half a second and settles within its thresholds", () => {
    const s = new Spring(0);
    s.target = 1;
    for (let i = 0; i < 30; i++) s.step(1 / 60);
    expect(s.value).toBeCloseTo(1.0120390362, 8);
    expect(s.settled()).toBe(false);
    s.set(5);
    expect([s.value, s.target, s.velocity, s.settled()]).toEqual([5, 5, 0, true]);
    s.target = 5.009;
    s.velocity = 0.049;
    expect(s.settled()).toBe(true);
    s.velocity = 0.05;
    expect(s.settled()).toBe(false);
  });
});

describe("ease", () => {
  it("follows cubic-bezier(0.45, 0, 0.2, 1) by twelve halvings", () => {
    expect(ease(0)).toBe(0);
    expect(ease(1)).toBeCloseTo(1, 6);
    const known: [number, number][] = [
      [0.1, 0.0201447516],
      [0.25, 0.1875788123],
      [0.5, 0.7622214592],
      [0.75, 0.9586593559],
    ];
    for (const [p, y] of known) expect(ease(p)).toBeCloseTo(y, 8);
  });
});

describe("Animator", () => {
  it("runs the 340 ms curve from its current value, then rests on the target", () => {
    const a = new Animator(640);
    a.spring.velocity = 300;
    a.curveTowards(288, 1000);
    expect(a.spring.velocity).toBe(0);
    a.step(0.016, 1170);
    expect(a.value).toBeCloseTo(640 - 352 * 0.7622214592, 6);
    expect(a.animating).toBe(true);
    a.step(0.016, 1340);
    expect([a.value, a.animating, a.mode]).toEqual([288, false, "idle"]);
  });

  it("follows its spring until settled, then sits exactly on the target", () => {
    const a = new Animator(184);
    a.springTo(640);
    let frames = 0;
    while (a.animating && frames < 600) a.step(1 / 60, frames++ * 16);
    expect([a.value, a.spring.velocity]).toEqual([640, 0]);
    expect(frames).toBeGreaterThan(30);
    expect(frames).toBeLessThan(120);
  });
});
