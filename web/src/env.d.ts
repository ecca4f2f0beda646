// What the page build puts into import.meta.env.
interface ImportMetaEnv {
  readonly VITE_ORVANE_SITE_HOST?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
