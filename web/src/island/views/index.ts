// The island's header and views, built once; the controller places them and
// shows one view at a time. The drop flow's two views are not among them: the
// page adds them from island/drops. The overview's service cards come from the
// builder the page hands in.

import "./views.css";
import type { ServiceCardBuilder } from "../service-card";
import type { IslandViews, ViewContext } from "../view-context";
import { buildChat } from "./chat";
import { buildEmpty } from "./empty";
import { buildHeader } from "./header";
import { buildNote } from "./note";
import { buildOverview } from "./overview";
import { buildQuickSettings } from "./quick-settings";

export function buildViews(
  context: ViewContext,
  onChatResize: () => void,
  serviceCard?: ServiceCardBuilder,
): IslandViews {
  return {
    header: buildHeader(context),
    views: {
      overview: buildOverview(context, serviceCard),
      empty: buildEmpty(context),
      note: buildNote(context),
      settings: buildQuickSettings(context),
      prompt: buildChat(context, onChatResize),
    },
  };
}
