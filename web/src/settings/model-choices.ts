// The Claude models offered on the settings page.

export interface ModelOption {
  readonly id: string;
  readonly text: string;
}

export const modelOptions: readonly ModelOption[] = [
  { id: "claude-opus-5", text: "Claude Opus 5" },
  { id: "claude-sonnet-5", text: "Claude Sonnet 5" },
  { id: "claude-haiku-4-5", text: "Claude Haiku 4.5" },
];

/** The offered models, with a model none of them names (set by hand) added last. */
export function modelChoices(model: string): ModelOption[] {
  const choices = [...modelOptions];
  if (!choices.some((option) => option.id === model)) choices.push({ id: model, text: model });
  return choices;
}
