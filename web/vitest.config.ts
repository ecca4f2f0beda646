import { defineConfig } from "vitest/config";

// The pages' unit tests; kept apart from the build's vite.config.ts.
export default defineConfig({
  test: {
    environment: "jsdom",
    include: ["test/**/*.test.ts"],
  },
});
