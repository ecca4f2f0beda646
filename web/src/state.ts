// Placeholder island model: the fallback settings the pages start from.
export const fallbackSettings = {
  soundEnabled: true,
  soundVolume: 0.12,
  autoCloseInterval: 15,
  absenceInterval: 180,
  activeIntegrations: ["integration_resend", "integration_n8n", "integration_vercel", "integration_github"],
  screen: "primary",
  autostart: false,
  model: "claude-opus-5",
  setupDone: false,
  connections: {} as Record<string, string>,
  checkUpdates: true,
};
