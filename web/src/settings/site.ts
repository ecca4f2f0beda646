// The program's web site, a build setting handed to the page build.

/** The site's host name ("orvane.app" unless the build names another). */
export const SITE_HOST: string = import.meta.env.VITE_ORVANE_SITE_HOST || "orvane.app";

/** The privacy hint that closes the settings page. */
export function privacyHint(host: string): string {
  return `사용 기록은 보내지 않아요. 네트워크 요청은 직접 연결한 AI 서비스와 새 버전 확인(${host})에만 가요.`;
}
