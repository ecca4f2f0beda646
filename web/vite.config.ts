import { defineConfig } from "vite";

// Three pages; the modules they share each get a chunk of their own, and every
// emitted file carries a content hash in its name. The shell embeds exactly
// these twelve files. Shared chunks keep the names of what they export, so
// that a page (or a test in it) can import a module's functions by name.
const sharedModules: Record<string, RegExp> = {
  // The bridge to the shell, the default settings beside it, the element
  // builders and the partners' colour table.
  dom: /[\\/]src[\\/](bridge|shared)[\\/]/,
  state: /[\\/]src[\\/]island[\\/]island-state\.ts$/,
  // The bot and the partners' marks, which the island and the setup page both draw.
  index: /[\\/]src[\\/](bot[\\/]|icons[\\/]brand-icons\.ts$)/,
};

// The pages' content security policy, as the shell serves them with it.
export const pagePolicy =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
  "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'";

// The policy while the development server serves them (a development build of
// the shell loads them from here): the shell's, with the server's own http and
// websocket origins added to connect-src, its last directive, for reloads.
const devServerPolicy = `${pagePolicy} http://localhost:1420 ws://localhost:1420`;

export default defineConfig({
  base: "/",
  publicDir: false,
  server: {
    host: "localhost",
    port: 1420,
    strictPort: true,
    headers: { "Content-Security-Policy": devServerPolicy },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "chrome100",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        island: "index.html",
        settings: "settings.html",
        setup: "setup.html",
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        minifyInternalExports: false,
        codeSplitting: {
          groups: Object.entries(sharedModules).map(([name, test]) => ({ name, test })),
        },
      },
    },
  },
});
