// The island's bot takes the picked partner's colours.

import { blendPalettes } from "./colour";

/**
 * The tint of the island's bot: blends from the previous target colour to the
 * new one (none = the default palette), the factor moving towards 1 by
 * 1 - e^(-10 dt) a frame and snapping to 1 within 0.01.
 */
export class PartnerTint {
  private from: string | null = null;
  private target: string | null = null;
  factor = 1;

  setTarget(colour: string | null): void {
    if (colour === this.target) return;
    this.from = this.target;
    this.target = colour;
    this.factor = 0;
  }

  update(dt: number): void {
    this.factor += (1 - this.factor) * (1 - Math.exp(-10 * dt));
    if (1 - this.factor < 0.01) this.factor = 1;
  }

  palette(): string[] {
    return blendPalettes(this.from, this.target, this.factor);
  }
}
