// IslandController: decides the island's shape from moment to moment. It owns
// the state machine and the island's state, and wires the parts together: the
// frame loop that animates the shape and draws each frame, the focus guard, the
// partner swap of the minis, the views and the drop and integration flows. It
// folds the window while hidden, follows the pointer and answers the back
// end's events.

import "./controller.css";
import type { Backend } from "../bridge/page-bridge";
import type { Clock } from "./clock";
import { FocusGuard } from "./focus-guard";
import { FrameLoop } from "./frame-loop";
import { IslandFsm, type FsmState } from "./fsm";
import { IslandBot } from "./island-bot";
import { buildIslandElements, type IslandElements } from "./island-elements";
import { IslandFrame } from "./island-frame";
import { noDropFlow, type DropFlow, type IntegrationFlow, type IslandModules } from "./island-hooks";
import { chatProviders, isChatTask, type IslandMode, type IslandStore } from "./island-state";
import { inHoverZone, islandRect, islandSize, layoutOf, modeRank } from "./layout";
import { MiniSwap } from "./mini-swap";
import { Animator, Spring } from "./motion";
import { GreetingScene } from "./scenes/greeting";
import { MiniGrid } from "./scenes/mini-grid";
import { PartnerSwap } from "./scenes/partner-swap";
import { DROP_VIEWS, type ContentView, type IslandView, type ViewContext, type ViewMap } from "./view-context";

const FOLD_DELAY_MS = 420;

export interface ControllerDeps {
  root: HTMLElement;
  store: IslandStore;
  backend: typeof Backend;
  clock: Clock;
  modules?: IslandModules;
  /** Ends the document-wide listeners (a page never ends them; tests start many islands). */
  signal?: AbortSignal;
}

export class IslandController {
  readonly fsm: IslandFsm;
  readonly width = new Animator(184);
  readonly height = new Animator(0);
  readonly radius = new Animator(14);
  readonly botCx = new Spring(46);
  readonly botCy = new Spring(16);
  readonly botSize = new Spring(10);
  readonly bot = new IslandBot();
  readonly greeting: GreetingScene;
  readonly miniGrid = new MiniGrid();
  readonly swap: PartnerSwap;
  readonly el: IslandElements;

  private readonly store: IslandStore;
  private readonly backend: typeof Backend;
  private readonly clock: Clock;
  private readonly signal: AbortSignal | undefined;
  private readonly dropFlow: DropFlow;
  private readonly integrations: IntegrationFlow | null;
  private header: IslandView | null = null;
  private views: ViewMap = {};
  private readonly loop: FrameLoop;
  private readonly frame: IslandFrame;
  private readonly focus: FocusGuard;
  private readonly miniSwap: MiniSwap;

  collapsed = false;
  private collapseTimer: number | null = null;
  private wasInIsland = false;
  homeCollapseAt: number | null = null;
  pickedThisOpening = false;

  constructor(deps: ControllerDeps) {
    this.store = deps.store;
    this.backend = deps.backend;
    this.clock = deps.clock;
    this.signal = deps.signal;
    this.fsm = new IslandFsm(this.clock, (from, to) => this.onTransition(from, to));
    this.fsm.holdOpen = () => this.holdingForDrop();
    this.greeting = new GreetingScene(this.clock);
    this.greeting.onComplete = () => this.fsm.input("greetComplete");

    this.loop = new FrameLoop(this.clock, (now, dt) => this.frame.draw(now, dt));
    this.focus = new FocusGuard(this.clock, this.backend, () => this.views.prompt?.focus?.());

    this.el = buildIslandElements(deps.root, {
      botGlow: this.bot.glow,
      botCanvas: this.bot.canvas,
      miniGrid: this.miniGrid.element,
    });
    this.swap = new PartnerSwap(this.el.swapCanvas);
    this.swap.end();
    this.miniSwap = new MiniSwap(this.miniGrid, this.swap, {
      store: this.store,
      backend: this.backend,
      now: () => this.clock.now(),
      size: () => ({ width: this.width.value, height: this.height.value }),
      bot: this.bot.engine,
      picked: () => {
        this.pickedThisOpening = true;
        this.ensureRunning();
      },
    });
    this.miniGrid.onPick = (id, x, y) => this.miniSwap.pick(id, x, y);

    const modules = deps.modules ?? {};
    this.dropFlow = modules.createDropFlow
      ? modules.createDropFlow({
          store: this.store,
          backend: this.backend,
          now: () => this.clock.now(),
          alert: (view) => this.alert(view),
          setView: (view) => this.setView(view),
          bot: this.bot.engine,
          focusChatInput: () => this.views.prompt?.focus?.(),
          uploadLayer: this.el.uploadLayer,
          requestFrame: () => this.ensureRunning(),
        })
      : noDropFlow;
    this.integrations = modules.createIntegrations
      ? modules.createIntegrations({
          store: this.store,
          backend: this.backend,
          reveal: () => this.reveal(),
        })
      : null;
    if (modules.buildViews) {
      const built = modules.buildViews(this.viewContext(), () => this.animateGeometry(false));
      this.header = built.header;
      this.views = built.views;
      if (this.header) this.el.content.insertBefore(this.header.element, this.el.views);
      for (const view of Object.values(this.views)) this.el.views.append(view.element);
    }

    this.frame = new IslandFrame(this, {
      store: this.store,
      backend: this.backend,
      dropFlow: this.dropFlow,
      focus: this.focus,
      miniSwap: this.miniSwap,
      header: this.header,
      views: this.views,
    });

    this.frame.applyGeometry();
    this.wireInput();
    this.store.subscribe(() => {
      this.frame.markDirty();
      this.ensureRunning();
    });
  }

  // -------------------------------------------------------------------------
  // Operations other parts of the page use

  /** Starts the machine: the greeting. */
  launch(): void {
    this.fsm.input("launch");
  }

  collapse(): void {
    this.fsm.input("forcePetit");
  }

  alert(view: ContentView): void {
    this.fsm.input("forceHome");
    this.expand(view);
  }

  reveal(): void {
    this.fsm.input("reveal");
  }

  foldAway(): void {
    if (this.fsm.state === "home" && !this.holdingForDrop()) this.collapse();
  }

  lostFocus(): void {
    if (this.focus.blurIsOwn()) return;
    this.foldAway();
  }

  holdingForDrop(): boolean {
    if (this.store.mode !== "expanded") return false;
    return (
      this.store.fileDragOver || (this.dropFlow.active() && !this.dropFlow.dropped()) || DROP_VIEWS.has(this.store.view)
    );
  }

  applySettings(): void {
    this.fsm.homeToPetitDelay = this.store.settings.autoCloseInterval;
    this.store.notify();
  }

  expand(view: string): void {
    if (!DROP_VIEWS.has(view)) this.dropFlow.stop();
    this.store.view = view;
    if (this.store.mode !== "expanded") this.setMode("expanded");
    else this.animateGeometry(false);
    this.homeCollapseAt = null;
    this.store.notify();
  }

  setView(view: string): void {
    if (!DROP_VIEWS.has(view)) this.dropFlow.stop();
    if (this.store.mode !== "expanded") {
      this.fsm.input("forceHome");
      this.store.view = view;
      this.animateGeometry(false);
    } else {
      const shrinking = layoutOf(view).height < layoutOf(this.store.view).height;
      this.store.view = view;
      this.animateGeometry(shrinking);
    }
    this.store.notify();
  }

  setMode(mode: IslandMode): void {
    const old = this.store.mode;
    if (mode === old) return;
    this.store.mode = mode;
    if (mode === "hidden") this.pickedThisOpening = false;
    if (old === "expanded") {
      if (this.store.view === "prompt") this.store.resumeView = "prompt";
      this.focus.release();
      // The next opening runs the focus step again, so a remembered chat view
      // gets its keyboard focus back.
      this.focus.forgetView();
    }
    if (mode !== "expanded") {
      this.bot.engine.resetDropReady();
      this.dropFlow.stop();
    }
    this.updateFold(mode);
    this.animateGeometry(modeRank(mode) < modeRank(old));
    this.store.notify();
  }

  animateGeometry(shrinking: boolean): void {
    const s = this.store;
    const target = islandSize(s.mode, s.view, s.chatHistory.length, s.attachments.length > 0);
    const now = this.clock.now();
    const moves: [Animator, number][] = [
      [this.width, target.width],
      [this.height, target.height],
      [this.radius, target.radius],
    ];
    for (const [animator, value] of moves) {
      if (shrinking) animator.curveTowards(value, now);
      else animator.springTo(value);
    }
    this.ensureRunning();
  }

  /** A pointer position in window coordinates. */
  onCursor(x: number, y: number): void {
    const width = this.width.value;
    const height = this.height.value;
    const left = islandRect(width, height).x;
    this.store.mouseInIsland = { x: x - left, y };
    this.dropFlow.followPointer(x - left, y);
    const inside = inHoverZone(x, y, width, height);
    if (inside && !this.wasInIsland) {
      this.fsm.input("mouseEntered");
      if (this.fsm.state === "greet") this.greeting.hold();
      this.homeCollapseAt = null;
    } else if (!inside && this.wasInIsland) {
      this.fsm.input("mouseLeft");
      if (this.fsm.state === "home") {
        this.homeCollapseAt = this.clock.now() + this.store.settings.autoCloseInterval * 1000;
      }
    }
    this.wasInIsland = inside;
    this.ensureRunning();
  }

  /** Follows the page's own mouse events (outside the shell, or without the back end's reports). */
  followPageCursor(): void {
    const options = { signal: this.signal };
    document.addEventListener("mousemove", (event) => this.onCursor(event.clientX, event.clientY), options);
    document.documentElement.addEventListener("mouseleave", () => this.onCursor(-10000, -10000), options);
  }

  /** The tray menu's item. */
  onTray(id: unknown): void {
    if (id === "open") {
      this.setPaused(false);
      this.alert(this.store.defaultView());
    } else if (id === "pause") {
      const paused = !this.store.paused;
      this.setPaused(paused);
      if (paused) this.fsm.input("forceHidden");
      else this.reveal();
    }
  }

  /** "settings-changed": the new settings take effect; a pending auto-close keeps its length. */
  onSettingsChanged(settings: unknown): void {
    if (settings && typeof settings === "object") {
      this.store.settings = { ...this.store.settings, ...settings };
    }
    this.applySettings();
    this.store.loadIntegrationTasks();
    void this.integrations?.refreshKeyPresence();
  }

  get dropHooks(): DropFlow {
    return this.dropFlow;
  }

  get integrationHooks(): IntegrationFlow | null {
    return this.integrations;
  }

  ensureRunning(): void {
    this.loop.request();
  }

  /** The frame loop is scheduled, or waiting out the pill's pause. */
  get running(): boolean {
    return this.loop.running;
  }

  // -------------------------------------------------------------------------
  // The state machine's transitions

  private onTransition(from: FsmState, to: FsmState): void {
    const s = this.store;
    switch (to) {
      case "hidden":
        this.setMode("hidden");
        break;
      case "petit":
        if (from === "greet") this.greeting.interrupt();
        this.setMode("compact");
        if (from === "greet") s.view = s.defaultView();
        break;
      case "home":
        this.expand(s.resumeView ?? s.defaultView());
        s.resumeView = null;
        if (!this.wasInIsland) this.fsm.input("mouseLeft");
        break;
      case "greet":
        this.expand("greeting");
        this.greeting.start();
        break;
    }
    s.notify();
  }

  // -------------------------------------------------------------------------
  // The window fold and the partner pick

  private updateFold(mode: IslandMode): void {
    if (this.collapseTimer !== null) {
      this.clock.clearTimeout(this.collapseTimer);
      this.collapseTimer = null;
    }
    if (mode === "hidden") {
      this.collapseTimer = this.clock.setTimeout(() => {
        this.collapseTimer = null;
        if (this.store.mode !== "hidden") return;
        this.collapsed = true;
        void this.backend.setCollapsed(true);
      }, FOLD_DELAY_MS);
    } else if (this.collapsed) {
      this.collapsed = false;
      void this.backend.setCollapsed(false);
    }
  }

  private setPaused(paused: boolean): void {
    if (this.store.paused === paused) return;
    this.store.paused = paused;
    void this.backend.setPaused(paused);
    this.store.notify();
  }

  private viewContext(): ViewContext {
    return {
      store: this.store,
      backend: this.backend,
      now: () => this.clock.now(),
      setView: (view) => this.setView(view),
      expand: (view) => this.expand(view),
      setFocus: (taskId) => this.pickPartner(taskId),
      openTarget: (taskId) => {
        if (isChatTask(taskId)) this.setView("prompt");
        else this.integrations?.openServiceTarget(taskId);
      },
      setAutoClose: (seconds) => {
        this.store.settings.autoCloseInterval = seconds;
        this.fsm.homeToPetitDelay = seconds;
        void this.backend.saveSettings(this.store.settings);
        this.store.notify();
      },
      openSettingsWindow: () => void this.backend.openSettingsWindow(),
      pickFile: () => this.dropFlow.pickFile(),
      holdingForDrop: () => this.holdingForDrop(),
    };
  }

  /** Picking a partner from the overview's pills. */
  private pickPartner(taskId: string): void {
    const s = this.store;
    const entry = isChatTask(taskId) ? chatProviders[taskId] : undefined;
    if (entry && s.connectionOf(entry.provider) === "web") {
      void this.backend.openWebChat(entry.provider);
      return;
    }
    if (s.mode === "expanded" && taskId !== s.chatPartner().task?.id) {
      s.partnerPickedAt = this.clock.now();
      if (entry) this.bot.engine.bounceProvider(entry.provider);
    }
    if (entry) this.pickedThisOpening = true;
    s.setFocus(taskId);
  }

  private wireInput(): void {
    this.el.wakeStrip.addEventListener("mouseenter", () => {
      // The folded window is only this strip: touching it wakes a paused island as a pill.
      if (this.store.mode === "hidden") this.fsm.input("mouseEntered");
    });
    this.el.island.addEventListener("mousedown", (event) => this.onPress(event));
    document.addEventListener(
      "keydown",
      (event) => {
        if (event.key === "Escape" && this.store.mode === "expanded") this.collapse();
      },
      { signal: this.signal },
    );
  }

  // -------------------------------------------------------------------------
  // Input on the island

  private onPress(event: MouseEvent): void {
    if (this.store.mode !== "expanded") {
      this.fsm.input("click");
      return;
    }
    const box = this.el.island.getBoundingClientRect();
    const dx = event.clientX - box.left - this.botCx.value;
    const dy = event.clientY - box.top - this.botCy.value;
    const radius = this.botSize.value / 2;
    if (dx * dx + dy * dy <= radius * radius) this.bot.engine.click();
  }
}
