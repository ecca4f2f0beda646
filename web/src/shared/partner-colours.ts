// The chat partners' own colours, the one table every page takes them from: a
// partner's bot tint, and the colour of its task, mark and chat replies.

import type { Provider } from "../bridge/page-bridge";

export const partnerColours: Readonly<Record<Provider, string>> = {
  claude: "#D97757",
  chatgpt: "#10A37F",
  cursor: "#4285F4",
  search: "#20B8CD",
  copilot: "#8957E5",
};

/** Cursor's task and mark are light grey; only its bot takes the tint above. */
export const cursorMarkColour = "#D4D4D4";
