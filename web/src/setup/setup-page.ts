// SetupPage: the setup window's wizard that connects the four AIs.
import "./setup.css";
import { Backend, onEvent, type Settings } from "../bridge/page-bridge";
import { startSetupBot } from "./setup-bot";
import { Wizard } from "./wizard";
import { renderWizard } from "./wizard-view";

/** Starts the page in the root element; resolves once it is drawn. */
export async function startSetupPage(root: HTMLElement): Promise<Wizard> {
  const bot = startSetupBot();
  const wizard: Wizard = new Wizard({
    redraw: () => renderWizard(root, wizard, bot.canvas),
    celebrate: () => bot.engine.jump(),
  });
  const boot = await Backend.boot();
  wizard.loadConnections(boot?.settings?.connections);
  wizard.donationPage = (await Backend.donateUrl()) ?? "";
  await onEvent<Partial<Settings>>("settings-changed", (settings) => {
    wizard.mergeConnections(settings?.connections);
  });
  renderWizard(root, wizard, bot.canvas);
  return wizard;
}

const root = document.getElementById("setup-root");
if (root) void startSetupPage(root);
