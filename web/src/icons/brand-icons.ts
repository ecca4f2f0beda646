// Marks of the partners and services. They belong to those outside parties; the
// paths come from the simple-icons collection, except ChatGPT's, which it does
// not carry: a plain hexagonal ring stands in for it.

import {
  siCaldotcom,
  siClaude,
  siCursor,
  siGithub,
  siGithubcopilot,
  siN8n,
  siNotion,
  siResend,
  siStripe,
  siVercel,
} from "simple-icons";

const CHATGPT_MARK =
  "M12 1.5 21.09 6.75V17.25L12 22.5 2.91 17.25V6.75Z" + "M12 6.3 7.06 9.15V14.85L12 17.7 16.94 14.85V9.15Z";

export const brandIcons = {
  claude: siClaude.path,
  chatgpt: CHATGPT_MARK,
  cursor: siCursor.path,
  copilot: siGithubcopilot.path,
  stripe: siStripe.path,
  calcom: siCaldotcom.path,
  notion: siNotion.path,
  github: siGithub.path,
  vercel: siVercel.path,
  n8n: siN8n.path,
  resend: siResend.path,
} as const;

export type BrandIcon = keyof typeof brandIcons;
