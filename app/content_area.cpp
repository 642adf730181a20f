#include "app/content_area.h"

#include <algorithm>
#include <cstdint>

namespace game {

ContentArea contentAreaFor(int pixelWidth, int pixelHeight) {
  std::int64_t shortPx = std::min(pixelWidth, pixelHeight), longPx = std::max(pixelWidth, pixelHeight);
  if (shortPx <= 0) shortPx = 2, longPx = 3;  // no size known: take the 2:3 screen
  // ratio = longPx / shortPx, compared without rounding.
  std::int64_t shortSide = 2 * longPx > 3 * shortPx ? 800 : 1200 * shortPx / longPx;
  std::int64_t longSide = 2 * longPx < 3 * shortPx ? 1200 : 800 * longPx / shortPx;
  return {int(longSide), int(shortSide)};
}

}  // namespace game
