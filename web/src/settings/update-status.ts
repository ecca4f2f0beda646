// What the update row says about a check's answer.
import type { Release } from "../bridge/page-bridge";

export const CHECKING_TEXT = "확인하는 중…";
export const LATEST_TEXT = "최신 버전이에요.";
export const CHECK_FAILED_TEXT = "확인하지 못했어요. 인터넷 연결을 확인해 주세요.";

export interface UpdateRowView {
  hint: string;
  showDownload: boolean;
}

/** A release names the new version and offers the download; null says it is the newest. */
export function updateRowView(release: Release | null): UpdateRowView {
  if (release) return { hint: `새 버전 ${release.version}이 나왔어요.`, showDownload: true };
  return { hint: LATEST_TEXT, showDownload: false };
}

/** A back-end value that is a release record, else null. */
export function asRelease(value: unknown): Release | null {
  if (!value || typeof value !== "object") return null;
  const { version, url, notes } = value as Partial<Record<keyof Release, unknown>>;
  if (typeof version !== "string") return null;
  return {
    version,
    url: typeof url === "string" ? url : "",
    notes: typeof notes === "string" ? notes : "",
  };
}
