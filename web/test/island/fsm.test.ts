import { describe, expect, it } from "vitest";
import { IslandFsm, type FsmInput, type FsmState } from "../../src/island/fsm";
import { FakeClock } from "./fake-clock";

function machine() {
  const clock = new FakeClock();
  const transitions: string[] = [];
  const fsm = new IslandFsm(clock, (from, to) => transitions.push(`${from}>${to}`));
  return { clock, fsm, transitions };
}

// Puts the machine in a state with that state's own timer pending, as the
// inputs leave it: the auto-close timer in "home", the greeting's in "greet".
function inState(state: FsmState) {
  const m = machine();
  m.fsm.state = state;
  if (state === "home") m.fsm.input("mouseLeft");
  if (state === "greet") m.fsm.input("greetComplete");
  m.transitions.length = 0;
  return m;
}

const pendingOf = (fsm: IslandFsm) => (["homeCollapse", "greetCollapse"] as const).filter((t) => fsm.pending(t));

describe("IslandFsm", () => {
  // [state, input, next state, timers pending afterwards]
  const table: [FsmState, FsmInput, FsmState, string[]][] = [
    ["hidden", "launch", "greet", []],
    ["hidden", "mouseEntered", "petit", []],
    ["hidden", "mouseLeft", "hidden", []],
    ["hidden", "click", "hidden", []],
    ["hidden", "greetComplete", "hidden", []],
    ["hidden", "reveal", "petit", []],
    ["hidden", "forceHome", "home", []],
    ["hidden", "forcePetit", "petit", []],
    ["hidden", "forceHidden", "hidden", []],
    ["petit", "launch", "greet", []],
    ["petit", "mouseEntered", "petit", []],
    ["petit", "mouseLeft", "petit", []],
    ["petit", "click", "home", []],
    ["petit", "greetComplete", "petit", []],
    ["petit", "reveal", "petit", []],
    ["petit", "forceHome", "home", []],
    ["petit", "forcePetit", "petit", []],
    ["petit", "forceHidden", "hidden", []],
    ["home", "launch", "greet", []],
    ["home", "mouseEntered", "home", []],
    ["home", "mouseLeft", "home", ["homeCollapse"]],
    ["home", "click", "home", ["homeCollapse"]],
    ["home", "greetComplete", "home", ["homeCollapse"]],
    ["home", "reveal", "home", ["homeCollapse"]],
    ["home", "forceHome", "home", []],
    ["home", "forcePetit", "petit", []],
    ["home", "forceHidden", "hidden", []],
    ["greet", "launch", "greet", []],
    ["greet", "mouseEntered", "greet", ["greetCollapse"]],
    ["greet", "mouseLeft", "petit", []],
    ["greet", "click", "greet", ["greetCollapse"]],
    ["greet", "greetComplete", "greet", ["greetCollapse"]],
    ["greet", "reveal", "greet", ["greetCollapse"]],
    ["greet", "forceHome", "home", []],
    ["greet", "forcePetit", "petit", []],
    ["greet", "forceHidden", "hidden", []],
  ];

  it.each(table)("%s + %s -> %s, pending %j", (state, input, next, pending) => {
    const { fsm, transitions } = inState(state);
    fsm.input(input);
    expect(fsm.state).toBe(next);
    expect(pendingOf(fsm)).toEqual(pending);
    // A transition to the current state calls nothing.
    expect(transitions).toEqual(next === state ? [] : [`${state}>${next}`]);
  });

  it("folds the panel after the auto-close delay, or starts over while held open", () => {
    const { clock, fsm } = inState("petit");
    fsm.homeToPetitDelay = 5;
    let hold = true;
    fsm.holdOpen = () => hold;
    fsm.input("click");
    fsm.input("mouseLeft");
    clock.advance(4999);
    expect(fsm.state).toBe("home");
    clock.advance(1);
    expect([fsm.state, fsm.pending("homeCollapse")]).toEqual(["home", true]);
    hold = false;
    clock.advance(4999);
    expect(fsm.state).toBe("home");
    clock.advance(1);
    expect(fsm.state).toBe("petit");
  });

  it("mouseLeft restarts the auto-close timer; mouseEntered stops it", () => {
    const { clock, fsm } = inState("home");
    clock.advance(10000);
    fsm.input("mouseLeft");
    clock.advance(14999);
    expect(fsm.state).toBe("home");
    fsm.input("mouseEntered");
    clock.advance(60000);
    expect(fsm.state).toBe("home");
  });

  it("greets 0.6 s past its completion, or 10 s from the pointer's entry", () => {
    const a = machine();
    a.fsm.input("launch");
    a.fsm.input("greetComplete");
    a.clock.advance(599);
    expect(a.fsm.state).toBe("greet");
    a.clock.advance(1);
    expect(a.fsm.state).toBe("petit");

    const b = machine();
    b.fsm.input("launch");
    b.clock.advance(1000);
    b.fsm.input("mouseEntered");
    b.clock.advance(2000);
    b.fsm.input("greetComplete"); // the 10 s timer is pending: kept
    b.clock.advance(7999);
    expect(b.fsm.state).toBe("greet");
    b.clock.advance(1);
    expect(b.fsm.state).toBe("petit");
  });

  it("a timer that expires in another state does nothing", () => {
    const { clock, fsm, transitions } = inState("home");
    fsm.state = "petit"; // left without the table cancelling it
    clock.advance(15000);
    expect(fsm.state).toBe("petit");
    expect(transitions).toEqual([]);
    expect(fsm.pending("homeCollapse")).toBe(false);
  });
});
