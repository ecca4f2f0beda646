// The island's views, built once into the map the controller shows them from.
// The drop area and the upload progress come from the drop flow's module.

import "./views.css";
import type { BuildViews, ViewContext, ViewMap } from "../view-context";
import { buildChat } from "./chat";
import { buildEmpty } from "./empty";
import { buildNote } from "./note";
import { buildOverview } from "./overview";
import { buildQuickSettings } from "./quick-settings";

export { buildHeader } from "./header";

export const buildViews: BuildViews = (context: ViewContext, onChatResize: () => void): ViewMap => ({
  overview: buildOverview(context),
  empty: buildEmpty(context),
  note: buildNote(context),
  settings: buildQuickSettings(context),
  prompt: buildChat(context, onChatResize),
});
