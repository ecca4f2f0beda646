// The island page: connects to the back end and follows the tray.
import "./island.css";
import { invokeQuiet, onEvent } from "../bridge/page-bridge";
import { fallbackSettings } from "./island-state";
import { drawBot, neutralPose } from "../bot/bot-kit";

const root = document.getElementById("root");
const bot = document.createElement("canvas");
bot.width = 24;
bot.height = 24;
root?.append(bot);
const context = bot.getContext("2d");
if (context) drawBot(context, 12, 12, 20, neutralPose());

let settings = { ...fallbackSettings };
void invokeQuiet<{ settings?: typeof fallbackSettings }>("boot").then((info) => {
  if (info?.settings) settings = { ...settings, ...info.settings };
});
void onEvent("tray", (payload) => {
  document.body.dataset.tray = String(payload);
});
