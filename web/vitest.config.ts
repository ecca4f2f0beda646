import { defineConfig } from "vitest/config";

// The pages' unit tests; kept apart from the build's vite.config.ts.
export default defineConfig({
  test: {
    environment: "jsdom",
    include: ["test/**/*.test.ts"],
    // The tests run on fake clocks; the default 5 s is too little only when a
    // loaded machine is slow to load the first modules of a file.
    testTimeout: 20000,
    // A style sheet imported as text ("?raw") is read as it is; the pages'
    // own imports of their style sheets stay empty here.
    css: { include: [/\.css\?raw$/] },
  },
});
