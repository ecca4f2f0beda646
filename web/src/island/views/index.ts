// The island's header and views, built once; the controller places them and
// shows one view at a time. The drop area and the upload progress come from
// the drop flow's module.

import "./views.css";
import { integrationCard } from "../integrations/integration-cards";
import type { BuildViews } from "../view-context";
import { buildChat } from "./chat";
import { buildEmpty } from "./empty";
import { buildHeader } from "./header";
import { buildNote } from "./note";
import { buildOverview } from "./overview";
import { buildQuickSettings } from "./quick-settings";

export const buildViews: BuildViews = (context, onChatResize) => ({
  header: buildHeader(context),
  views: {
    overview: buildOverview(context, integrationCard),
    empty: buildEmpty(context),
    note: buildNote(context),
    settings: buildQuickSettings(context),
    prompt: buildChat(context, onChatResize),
  },
});
