// The island page's entry: starts the island with its views, its drop flow and
// the connected services' cards and events once the module loads.
import "./island.css";
import { makeElement } from "../shared/elements";
import { createIntegrations } from "./integrations/integration-events";
import { startIsland } from "./start-island";
import type { BuildViews, IslandView } from "./view-context";
import { buildViews } from "./views";
// After the views, so that the cards' styles and then the drop flow's follow
// the views' in the style sheet.
import { integrationCard } from "./integrations/integration-cards";
import { buildDropArea, buildUploadProgress, createDropFlow } from "./drops";

// The drop flow's two views join the others in the view map, each in a view
// frame of its own like the rest.
function inViewFrame(name: string, view: { element: HTMLElement; sync(): void }): IslandView {
  return { element: makeElement("div", { class: `view ${name}` }, view.element), sync: () => view.sync() };
}

const buildIslandViews: BuildViews = (context, onChatResize) => {
  const built = buildViews(context, onChatResize, integrationCard);
  return {
    header: built.header,
    views: {
      ...built.views,
      upload: inViewFrame("upload", buildDropArea(context)),
      uploading: inViewFrame("uploading", buildUploadProgress(context)),
    },
  };
};

void startIsland({ modules: { buildViews: buildIslandViews, createDropFlow, createIntegrations } });
