// The page's copy of the settings record and how answers and events update it.
import { fallbackSettings, type Settings } from "../bridge/page-bridge";

export interface SettingsPageState {
  settings: Settings;
  version: string;
}

export function initialState(): SettingsPageState {
  return {
    settings: { ...fallbackSettings, connections: { ...fallbackSettings.connections } },
    version: "",
  };
}

/** The incoming record's fields win over the held ones, field by field. */
export function mergeSettings(held: Settings, incoming: unknown): Settings {
  if (!incoming || typeof incoming !== "object" || Array.isArray(incoming)) return held;
  return { ...held, ...(incoming as Partial<Settings>) };
}
