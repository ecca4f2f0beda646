import { afterEach, describe, expect, it, vi } from "vitest";
import { FollowSpring, UploadSequence } from "../../../src/island/drops/upload-sequence";
import { progressCurve } from "../../../src/island/drops/upload-timeline";

/** A wall clock the test moves by hand. */
function fakeClock() {
  let now = 100;
  return {
    now: () => now,
    advance(seconds: number) {
      now += seconds;
    },
  };
}

/** Reports the pointer every 10 ms and draws a frame after each report. */
function drive(seq: UploadSequence, clock: ReturnType<typeof fakeClock>, points: [number, number][]) {
  for (const [x, y] of points) {
    clock.advance(0.01);
    seq.updateCursor(x, y);
    seq.frame();
  }
}

const repeat = <T>(n: number, f: (i: number) => T): T[] => Array.from({ length: n }, (_, i) => f(i));

afterEach(() => {
  vi.restoreAllMocks();
});

describe("locking onto the dragged file", () => {
  // The bot rests at (140, 104); the sheet hangs 14 px below the pointer, so a
  // pointer at (140, 90) puts the file right on the bot.
  it("does not lock while the pointer moves faster than 180 px/s, locks once it slows down", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(600, 0);
    // 3 px every 10 ms (300 px/s), jittering right over the bot.
    drive(
      seq,
      clock,
      repeat(40, (i) => [140 + (i % 2) * 3, 90]),
    );
    expect(seq.speed).toBeCloseTo(300);
    expect(seq.locked).toBe(false);

    // 1.5 px every 10 ms is 150 px/s: slow enough.
    drive(
      seq,
      clock,
      repeat(4, (i) => [140 + (i % 2) * 1.5, 90]),
    );
    expect(seq.locked).toBe(true);
    expect(seq.lockAt).toBeGreaterThan(1.55);
  });

  it("holds the lock out to 90 px and lets go beyond; relocks only within 60 px", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(140, 90);
    drive(seq, clock, [[140, 90]]);
    expect(seq.locked).toBe(true);

    // The bot keeps its height, so the pointer's height sets the distance.
    const cases: [number, boolean, string][] = [
      [75, true, "75 px: inside the release distance"],
      [89, true, "89 px"],
      [95, false, "95 px: let go"],
      [75, false, "back to 75 px: outside the lock distance"],
      [59, true, "59 px: locked again"],
    ];
    for (const [distance, locked, why] of cases) {
      // Half a second per step keeps the pointer's speed under 180 px/s.
      clock.advance(0.5);
      seq.updateCursor(140, 90 + distance);
      seq.frame();
      expect(seq.locked, why).toBe(locked);
    }
  });

  it("hops when it locks, also after a long hover", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(600, 0);
    clock.advance(5);
    seq.frame();
    expect(seq.locked).toBe(false);
    // The pointer comes down onto the bot; the frame 75 ms later is mid-hop.
    seq.updateCursor(seq.x.value, 90);
    clock.advance(0.075);
    const frame = seq.frame();
    expect(seq.locked).toBe(true);
    expect(frame.hop).toBeLessThan(-4.5);
  });
});

describe("the clock", () => {
  it("never simulates more than 2 s of backlog after a stall", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(300, 90);
    seq.frame();
    const steps = vi.spyOn(FollowSpring.prototype, "step");

    clock.advance(30);
    seq.frame();
    // Three springs a step, 240 steps a second.
    expect(steps.mock.calls.length).toBeLessThanOrEqual(3 * 481);
    expect(seq.t).toBeCloseTo(1.55 + 30, 6);

    seq.performDrop(2.4);
    steps.mockClear();
    clock.advance(10);
    const frame = seq.frame();
    // After the drop only the mouth's spring runs, and only until the suck ends.
    expect(steps.mock.calls.length).toBeLessThanOrEqual(481);
    expect(frame.h).toBeCloseTo(1.95 + 10, 6);
  });

  it("shows the clock just short of the drop while the drag hovers", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(300, 90);
    clock.advance(0.1);
    expect(seq.frame().h).toBeCloseTo(1.65, 9);
    clock.advance(10);
    expect(seq.frame().h).toBeCloseTo(1.95 - 1 / 240, 9);
    expect(seq.frame().clickable).toBe(true);
  });

  it("is 0 and inactive after deactivate", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(300, 90);
    seq.performDrop(2.4);
    seq.deactivate();
    expect(seq.active).toBe(false);
    expect(seq.dropped).toBe(false);
    expect(seq.referenceClock()).toBe(0);
  });
});

describe("frames after the drop (upload duration 2.4 s)", () => {
  // Each row: wall seconds since the drop, and what that frame must show.
  const rows: [number, string, Record<string, unknown>][] = [
    [0, "the drop", { sx: 1, sy: 1, fileVisible: true, suck: 0, zoneHighlighted: true, wash: 0.22, clickable: false }],
    [0.23, "half sucked in", { suck: 0.5, fileVisible: true }],
    [0.45, "the gulp's squash", { sy: 0.82, sx: 1.14, fileVisible: false }],
    [0.425, "the mouth half closed", { mouth: 0.4375 }],
    [0.47, "the mouth closed", { mouth: 0 }],
    [1.03, "the zone half faded", { zoneOpacity: 0.5, zoneHighlighted: false }],
    [1.28, "shrunk onto the bar", { x: 46, y: 118, diameter: 14, morph: 0, sx: 1, sy: 1 }],
    [2.26, "progress at 0.6", { progress: 0.6, x: 330.4, y: 118 }],
    [3.7, "progress ends", { progress: 1, x: 520, y: 118, check: 0, flash: 0 }],
    [3.8, "the hop at the end", { y: 110 }],
    [4.4, "grown into the chooser", { x: 60, y: 101, diameter: 62, morph: 1, barOpacity: 0, barReveal: 0 }],
  ];

  it.each(rows)("%s s: %s", (seconds, _why, expected) => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(140, 90);
    clock.advance(0.3);
    seq.frame();
    seq.performDrop(2.4);
    clock.advance(seconds);
    const frame = seq.frame();
    for (const [key, value] of Object.entries(expected)) {
      const actual = frame[key as keyof typeof frame];
      if (typeof value === "number") expect(actual, key).toBeCloseTo(value, 6);
      else expect(actual, key).toEqual(value);
    }
  });

  it("the bar's check grows in after the progress and the percentage shows before", () => {
    const clock = fakeClock();
    const seq = new UploadSequence(clock.now);
    seq.enterZone(140, 90);
    seq.performDrop(2.4);
    clock.advance(3.8);
    const frame = seq.frame();
    expect(frame.check).toBeGreaterThan(0.5);
    expect(frame.flash).toBeCloseTo(Math.sin(Math.PI / 3), 6);
  });
});

describe("progressCurve", () => {
  it.each([
    [0, 0],
    [0.4, 0.6],
    [0.85, 0.92],
    [1, 1],
  ])("at %s is %s", (s, p) => {
    expect(progressCurve(s)).toBeCloseTo(p, 9);
  });
});
