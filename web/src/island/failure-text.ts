// The text of a failure as the island shows it, in the chat's note and in the
// notice of an attachment whose copy failed.

/** A failure's text for the note: the error's message without a leading "Error:" and blanks. */
export function failureText(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  return text.replace(/^Error:\s*/, "");
}
