#pragma once
// The logical content area follows the screen's proportions, not its resolution.
namespace game {

struct ContentArea {
  int width = 0, height = 0;  // the game runs landscape: width is the long side
};

// From the device's pixel size measured upright. Exact in integers: the short
// side is 800 when the pixel ratio (long over short) is above 1.5, otherwise
// floor(1200 / ratio); the long side 1200 when below 1.5, otherwise floor(800 * ratio).
ContentArea contentAreaFor(int pixelWidth, int pixelHeight);

}  // namespace game
