// The setup page: greets the user with the bot.
import "./setup.css";
import { invokeQuiet } from "../bridge/page-bridge";
import { drawBot, neutralPose } from "../bot/bot-kit";

const root = document.getElementById("root");
const heading = document.createElement("h1");
heading.textContent = "Orvane 시작하기";
const bot = document.createElement("canvas");
bot.width = 48;
bot.height = 48;
root?.append(heading, bot);
const context = bot.getContext("2d");
if (context) drawBot(context, 24, 24, 40, neutralPose());
void invokeQuiet("boot");
