// IslandController: decides the island's shape from moment to moment. It owns
// the state machine, animates the shape in one frame loop, reports the visible
// rectangle to the back end, folds the window while hidden, follows the
// pointer, takes and releases keyboard focus and answers the back end's events.

import "./controller.css";
import { paletteTextOf, providerColor } from "../bot/bot-kit";
import { makeElement } from "../bridge/elements";
import type { Backend } from "../bridge/page-bridge";
import type { Clock } from "./clock";
import { IslandFsm, type FsmState } from "./fsm";
import { noDropFlow, type DropFlow, type IntegrationFlow, type IslandModules } from "./island-hooks";
import { IslandBot } from "./island-bot";
import { chatProviders, isChatTask, type IslandMode, type IslandStore } from "./island-state";
import {
  EXPANDED_WIDTH,
  botTarget,
  inHoverZone,
  islandRect,
  islandSize,
  layoutOf,
  modeRank,
} from "./layout";
import { Animator, Spring } from "./motion";
import { GREETING_HEIGHT, GREETING_WIDTH, GreetingScene } from "./scenes/greeting";
import { MiniGrid, partnerColourOf } from "./scenes/mini-grid";
import { PartnerSwap, swapProgress } from "./scenes/partner-swap";
import type { ContentView, IslandView, ViewContext, ViewMap } from "./view-context";

const FOLD_DELAY_MS = 420;
const PILL_FRAME_MS = 33;
const BLUR_GUARD_MS = 500;
const CHAT_FOCUS_DELAY_MS = 120;
const MAX_DT = 0.05;
const COUNTDOWN_WIDTH = 160;
/** The bot size spring holds the diameter divided by this. */
const BOT_SIZE_FACTOR = 0.6;
const DROP_VIEWS: ReadonlySet<string> = new Set(["upload", "uploading"]);

export interface ControllerDeps {
  root: HTMLElement;
  store: IslandStore;
  backend: typeof Backend;
  clock: Clock;
  modules?: IslandModules;
  /** Ends the document-wide listeners (a page never ends them; tests start many islands). */
  signal?: AbortSignal;
}

interface Elements {
  wakeStrip: HTMLElement;
  island: HTMLElement;
  clip: HTMLElement;
  greetingCanvas: HTMLCanvasElement;
  uploadLayer: HTMLElement;
  content: HTMLElement;
  views: HTMLElement;
  swapCanvas: HTMLCanvasElement;
  countdown: HTMLElement;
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
  readonly el: Elements;

  private readonly store: IslandStore;
  private readonly backend: typeof Backend;
  private readonly clock: Clock;
  private readonly signal: AbortSignal | undefined;
  private readonly dropFlow: DropFlow;
  private readonly integrations: IntegrationFlow | null;
  private header: IslandView | null = null;
  private views: ViewMap = {};

  private frameRequested = false;
  private pillTimer: number | null = null;
  private lastFrame = 0;
  private dirty = true;
  collapsed = false;
  private collapseTimer: number | null = null;
  private wasInIsland = false;
  private pushedRect = { x: -1, y: -1, width: -1, height: -1 };
  homeCollapseAt: number | null = null;
  private lastSyncedView: string | null = null;
  private focusTaken = false;
  private focusReleasedAt = 0;
  pickedThisOpening = false;
  private chatFocusTimer: number | null = null;
  private applied = { width: NaN, height: NaN, radius: NaN, countdown: NaN };
  private shownState = "";

  constructor(deps: ControllerDeps) {
    this.store = deps.store;
    this.backend = deps.backend;
    this.clock = deps.clock;
    this.signal = deps.signal;
    this.fsm = new IslandFsm(this.clock, (from, to) => this.onTransition(from, to));
    this.fsm.holdOpen = () => this.holdingForDrop();
    this.greeting = new GreetingScene(this.clock);
    this.greeting.onComplete = () => this.fsm.input("greetComplete");

    this.el = this.buildElements(deps.root);
    this.swap = new PartnerSwap(this.el.swapCanvas);
    this.swap.end();
    this.miniGrid.onPick = (id, x, y) => this.pickMini(id, x, y);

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

    this.applyGeometry();
    this.wireInput();
    this.store.subscribe(() => {
      this.dirty = true;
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
    if (this.clock.now() - this.focusReleasedAt < BLUR_GUARD_MS) return;
    this.foldAway();
  }

  holdingForDrop(): boolean {
    if (this.store.mode !== "expanded") return false;
    return (
      this.store.fileDragOver ||
      (this.dropFlow.active() && !this.dropFlow.dropped()) ||
      DROP_VIEWS.has(this.store.view)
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
      this.releaseFocus();
      // The next opening runs the focus step again, so a remembered chat view
      // gets its keyboard focus back.
      this.lastSyncedView = null;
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
    if (this.frameRequested) return;
    if (this.pillTimer !== null) {
      this.clock.clearTimeout(this.pillTimer);
      this.pillTimer = null;
    }
    this.frameRequested = true;
    this.clock.requestFrame((now) => this.frame(now));
  }

  /** The frame loop is scheduled, or waiting out the pill's pause. */
  get running(): boolean {
    return this.frameRequested || this.pillTimer !== null;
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
  // The window fold, focus and the partner pick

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

  private releaseFocus(): void {
    this.focusTaken = false;
    this.focusReleasedAt = this.clock.now();
    if (this.chatFocusTimer !== null) {
      this.clock.clearTimeout(this.chatFocusTimer);
      this.chatFocusTimer = null;
    }
    void this.backend.focusWindow(false);
  }

  private takeFocus(): void {
    this.focusTaken = true;
    void this.backend.focusWindow(true);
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

  /** A press on a mini bot: the partner swap. */
  private pickMini(id: string, x: number, y: number): void {
    const s = this.store;
    if (s.mode !== "compact" || this.swap.running) return;
    const colour = partnerColourOf(id);
    if (colour === null) return;
    const provider = chatProviders[id].provider;
    if (s.connectionOf(provider) === "web") {
      void this.backend.openWebChat(provider);
      return;
    }
    const now = this.clock.now();
    const focus = s.focusTask();
    const leavingColour = focus ? partnerColourOf(focus.id) : null;
    const gridLeft = this.width.value - 54.5;
    const gridTop = this.height.value / 2 - 14.5;
    this.swap.start({
      startedAt: now,
      leaving: focus && leavingColour ? { id: focus.id, palette: paletteTextOf(leavingColour) } : null,
      arrivingPalette: paletteTextOf(colour),
      slot: { x: gridLeft + x, y: gridTop + y },
    });
    s.partnerPickedAt = now;
    this.pickedThisOpening = true;
    s.setFocus(id);
    this.miniGrid.sync(s.tasks, s.focusId);
    if (focus && leavingColour) this.miniGrid.setHidden(focus.id);
    this.ensureRunning();
  }

  // -------------------------------------------------------------------------
  // The frame loop

  private frame(now: number): void {
    this.frameRequested = false;
    const s = this.store;
    const dt = Math.min(MAX_DT, Math.max(0, (now - this.lastFrame) / 1000));
    this.lastFrame = now;

    for (const animator of [this.width, this.height, this.radius]) animator.step(dt, now);
    this.applyGeometry();

    if (this.dirty) {
      this.dirty = false;
      this.syncDom();
    }

    const aim = botTarget(s.mode, s.view, this.height.value, s.uploadProgress);
    this.botCx.target = aim.cx;
    this.botCy.target = aim.cy;
    this.botSize.target = aim.diameter / BOT_SIZE_FACTOR;
    for (const spring of [this.botCx, this.botCy, this.botSize]) spring.step(dt);
    const diameter = this.botSize.value * BOT_SIZE_FACTOR;

    const greetingShows = s.mode === "expanded" && s.view === "greeting";
    const dropShowing = s.mode === "expanded" && this.dropFlow.active() && DROP_VIEWS.has(s.view);
    if (greetingShows) this.greeting.draw(this.el.greetingCanvas);
    this.bot.frame(dt, {
      cx: this.botCx.value,
      cy: this.botCy.value,
      diameter,
      targetDiameter: aim.diameter,
      visible: s.mode !== "hidden" && !greetingShows && !dropShowing && !this.swap.running,
      glowVisible:
        s.mode === "expanded" && s.view !== "uploading" && s.view !== "greeting" && !dropShowing,
      state: s.effectiveState(),
      tint: this.pickedThisOpening ? providerColor(s.chatPartner().provider) : null,
    });

    if (s.mode === "compact" || this.swap.running) {
      this.miniGrid.tick(dt);
      this.drawSwap(now, diameter);
    }

    this.el.content.classList.toggle("covered", dropShowing);
    this.dropFlow.frame(dropShowing, now);

    this.updateCountdown(now);
    this.scheduleNext();
  }

  private drawSwap(now: number, diameter: number): void {
    const record = this.swap.record;
    if (!record) return;
    const c = swapProgress(record, now);
    if (c >= 1 || this.store.mode !== "compact") {
      this.swap.end();
      this.miniGrid.setHidden(null);
      this.bot.engine.pop();
      if (record.leaving) this.miniGrid.engineOf(record.leaving.id)?.pop();
      return;
    }
    const leavingPose = record.leaving
      ? (this.miniGrid.engineOf(record.leaving.id)?.pose() ?? null)
      : null;
    this.swap.draw(
      this.width.value,
      c,
      { x: this.botCx.value, y: this.botCy.value, diameter },
      leavingPose,
      this.bot.engine.pose(),
    );
  }

  private scheduleNext(): void {
    const s = this.store;
    const shapeMoves = this.width.animating || this.height.animating || this.radius.animating;
    let more: boolean;
    if (s.mode === "hidden") {
      more = shapeMoves;
    } else {
      more =
        shapeMoves ||
        !this.botCx.settled() ||
        !this.botCy.settled() ||
        !this.botSize.settled() ||
        (s.mode === "expanded" && s.view === "greeting") ||
        this.bot.engine.animating() ||
        this.dropFlow.active() ||
        this.swap.running ||
        this.bot.blending ||
        (s.mode === "compact" && this.miniGrid.animating()) ||
        s.mode === "expanded";
    }
    if (more) {
      this.ensureRunning();
    } else if (s.mode === "compact") {
      // The pill keeps drawing at a slower pace, so the bots keep turning.
      this.pillTimer = this.clock.setTimeout(() => {
        this.pillTimer = null;
        this.ensureRunning();
      }, PILL_FRAME_MS);
    }
  }

  private applyGeometry(): void {
    const width = this.width.value;
    const height = this.height.value;
    const radius = this.radius.value;
    const a = this.applied;
    if (width !== a.width || height !== a.height || radius !== a.radius) {
      a.width = width;
      a.height = height;
      a.radius = radius;
      const island = this.el.island.style;
      island.width = `${width}px`;
      island.height = `${height}px`;
      island.borderRadius = `0 0 ${radius}px ${radius}px`;
      const sideShift = `${(width - GREETING_WIDTH) / 2}px`;
      this.el.greetingCanvas.style.left = sideShift;
      this.el.uploadLayer.style.left = sideShift;
      this.miniGrid.element.style.left = `${width - 54.5}px`;
      this.miniGrid.element.style.top = `${height / 2 - 14.5}px`;
    }
    const rect = islandRect(width, height);
    const last = this.pushedRect;
    if (
      Math.abs(rect.x - last.x) > 0.5 ||
      Math.abs(rect.width - last.width) > 0.5 ||
      Math.abs(rect.height - last.height) > 0.5
    ) {
      this.pushedRect = rect;
      void this.backend.setIslandRect(rect.x, rect.y, rect.width, rect.height);
    }
  }

  private syncDom(): void {
    const s = this.store;
    const contentOn = s.mode === "expanded" && s.view !== "greeting";
    this.el.content.classList.toggle("on", contentOn);
    this.el.greetingCanvas.classList.toggle("on", s.view === "greeting");

    this.header?.sync();
    for (const [name, view] of Object.entries(this.views)) {
      const current = name === s.view;
      view.element.classList.toggle("on", current);
      if (current) view.sync();
    }

    if (s.mode === "expanded" && s.view !== this.lastSyncedView) this.focusStep(s.view);

    const compact = s.mode === "compact";
    this.miniGrid.element.classList.toggle("on", compact);
    if (compact) this.miniGrid.sync(s.tasks, s.focusId);

    const state = s.effectiveState();
    if (state !== this.shownState) {
      this.shownState = state;
      this.bot.engine.setState(state);
    }
  }

  private focusStep(view: string): void {
    this.lastSyncedView = view;
    if (view === "prompt") {
      this.takeFocus();
      if (this.chatFocusTimer !== null) this.clock.clearTimeout(this.chatFocusTimer);
      this.chatFocusTimer = this.clock.setTimeout(() => {
        this.chatFocusTimer = null;
        this.views.prompt?.focus?.();
      }, CHAT_FOCUS_DELAY_MS);
    } else if (view === "upload" && !this.store.fileDragOver) {
      this.takeFocus();
    } else if (this.focusTaken && !DROP_VIEWS.has(view)) {
      this.releaseFocus();
    }
  }

  private updateCountdown(now: number): void {
    const s = this.store;
    let width = 0;
    if (s.mode === "expanded" && this.homeCollapseAt !== null && !this.holdingForDrop()) {
      width = countdownWidth((this.homeCollapseAt - now) / 1000, s.settings.autoCloseInterval);
    }
    if (width === this.applied.countdown) return;
    this.applied.countdown = width;
    this.el.countdown.style.width = `${width}px`;
  }

  // -------------------------------------------------------------------------
  // Building

  private buildElements(root: HTMLElement): Elements {
    const greetingCanvas = makeElement("canvas", { id: "greeting-canvas" });
    greetingCanvas.style.width = `${GREETING_WIDTH}px`;
    greetingCanvas.style.height = `${GREETING_HEIGHT}px`;
    const uploadLayer = makeElement("div", { id: "upload-layer" });
    uploadLayer.style.width = `${EXPANDED_WIDTH}px`;
    const views = makeElement("div", { id: "views" });
    const content = makeElement("div", { id: "content" }, views);
    const clip = makeElement("div", { id: "island-clip" }, greetingCanvas, uploadLayer, content);
    const swapCanvas = makeElement("canvas", { id: "swap-canvas" });
    const countdown = makeElement("div", { id: "countdown" });
    const island = makeElement(
      "div",
      { id: "island" },
      clip,
      this.bot.glow,
      this.bot.canvas,
      this.miniGrid.element,
      swapCanvas,
      countdown,
    );
    const wakeStrip = makeElement("div", { id: "wake-strip" });
    root.append(wakeStrip, island);
    return { wakeStrip, island, clip, greetingCanvas, uploadLayer, content, views, swapCanvas, countdown };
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

/**
 * The countdown bar's width with `remaining` seconds left: it shows during the
 * last min(10, 0.6 x delay) seconds and shrinks from 160 px.
 */
export function countdownWidth(remaining: number, autoCloseInterval: number): number {
  const window = Math.min(10, 0.6 * autoCloseInterval);
  if (!(remaining < window) || window <= 0) return 0;
  return Math.min(1, Math.max(0, remaining / window)) * COUNTDOWN_WIDTH;
}
