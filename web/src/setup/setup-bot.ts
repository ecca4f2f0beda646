// The bot in the setup page's top line: assembled at load, then breathing,
// and jumping when an AI is connected. One frame loop owns its timing.
import { drawBot } from "../bot/draw";
import { BotEngine } from "../bot/engine";
import { makeElement } from "../shared/elements";

const MAX_FRAME_SECONDS = 0.05;

export interface SetupBot {
  canvas: HTMLCanvasElement;
  engine: BotEngine;
}

/** Advances the engine by the frame's time (at most 0.05 s) and draws the bot. */
export function drawFrame(bot: SetupBot, seconds: number): void {
  bot.engine.update(Math.min(MAX_FRAME_SECONDS, Math.max(0, seconds)));
  const context = bot.canvas.getContext("2d");
  if (!context) return;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, bot.canvas.width, bot.canvas.height);
  // A 56 x 56 drawing space on a canvas of twice that.
  context.setTransform(2, 0, 0, 2, 0, 0);
  drawBot(context, 28, 30, 40, bot.engine.pose());
}

export function startSetupBot(): SetupBot {
  const canvas = makeElement("canvas", {
    class: "setup-bot",
    width: 112,
    height: 112,
    style: "width: 56px; height: 56px",
  });
  const bot: SetupBot = { canvas, engine: new BotEngine() };
  bot.engine.assemble();
  let last: number | null = null;
  const frame = (now: number) => {
    drawFrame(bot, last === null ? 0 : (now - last) / 1000);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return bot;
}
