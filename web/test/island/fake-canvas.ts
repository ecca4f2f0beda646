import { vi } from "vitest";

/**
 * Gives every canvas a 2D context that accepts all drawing and counts the
 * bots' discs, since the test document has no canvas of its own.
 */
export function stubCanvas(): { arcs: () => number } {
  let arcs = 0;
  const context = new Proxy({ globalAlpha: 1 } as Record<string | symbol, unknown>, {
    get: (target, key) => {
      if (key in target) return target[key];
      if (key === "arc") return () => void arcs++;
      if (key === "createRadialGradient" || key === "createLinearGradient") {
        return () => ({ addColorStop: () => {} });
      }
      return () => {};
    },
    set: (target, key, value) => {
      target[key] = value;
      return true;
    },
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(context as unknown as CanvasRenderingContext2D);
  return { arcs: () => arcs };
}
