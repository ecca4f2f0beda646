// The soft glow behind the island's bot: its colour and opacity by state.

export interface GlowStyle {
  color: string;
  opacity: number;
}

const STATE_GLOW: Readonly<Record<string, GlowStyle>> = {
  working: { color: "#3B9EFF", opacity: 0.65 },
  thinking: { color: "#A78BFA", opacity: 0.65 },
  searching: { color: "#6366F1", opacity: 0.65 },
  approval: { color: "#F5A524", opacity: 0.65 },
  error: { color: "#F4505E", opacity: 0.65 },
  finished: { color: "#34D399", opacity: 0.65 },
  ratelimit: { color: "#F59E0B", opacity: 0.65 },
  idle: { color: "#FFFFFF", opacity: 0.15 },
  sleeping: { color: "#FFFFFF", opacity: 0.15 },
  dizzy: { color: "#FFFFFF", opacity: 0 },
};

/** The colour and opacity of the glow behind the island's bot, by state. */
export function glowOf(state: string): GlowStyle {
  return Object.hasOwn(STATE_GLOW, state) ? STATE_GLOW[state] : { color: "#FFFFFF", opacity: 0.65 };
}
