// The setup page: greets the user with the bot.
import "./setup.css";
import { invokeQuiet } from "./dom";
import { drawBot } from "./index";

const root = document.getElementById("root");
const heading = document.createElement("h1");
heading.textContent = "Orvane 시작하기";
const bot = document.createElement("canvas");
bot.width = 48;
bot.height = 48;
root?.append(heading, bot);
drawBot(bot);
void invokeQuiet("boot");
