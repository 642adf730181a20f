#pragma once
// The content area scaled uniformly to fit the output and centred; what is left
// over are the black bars. The same mapping serves drawing and touch.
#include <algorithm>

#include "platform/core/geometry.h"

namespace pf::sdl {

struct Letterbox {
  float scale = 1, offsetX = 0, offsetY = 0;
  float contentWidth = 0, contentHeight = 0;

  // An empty content size means "the output itself".
  static Letterbox fit(float contentW, float contentH, float outputW, float outputH) {
    if (contentW <= 0 || contentH <= 0) return Letterbox{1, 0, 0, outputW, outputH};
    float s = std::min(outputW / contentW, outputH / contentH);
    if (s <= 0) s = 1;
    return Letterbox{s, (outputW - contentW * s) / 2, (outputH - contentH * s) / 2, contentW, contentH};
  }

  Rect toOutput(const Rect& r) const {
    return Rect{offsetX + r.left * scale, offsetY + r.top * scale, r.width * scale, r.height * scale};
  }
  Point toContent(Point output) const { return Point{(output.x - offsetX) / scale, (output.y - offsetY) / scale}; }
  Rect contentArea() const { return toOutput(Rect{0, 0, contentWidth, contentHeight}); }
  friend bool operator==(const Letterbox&, const Letterbox&) = default;
};

}  // namespace pf::sdl
