#pragma once
// One call the display made on the backend during a frame, kept so the frame
// can be compared with the one before and drawn later, in the same order.
#include <string>

#include "platform/core/geometry.h"

namespace pf::sdl {

// How a picture is drawn: scaled from itself, scaled as it zooms or pulses
// (from its half-size copy where much smaller), or from its copy at this size.
// Each gives its own last bits, so a change of way is a change of the call.
enum class ImageWay { Scaled, Zooming, FromCopy };

struct DrawCall {
  enum class Kind { Image, Text, RoundedRect };
  Kind kind = Kind::Image;
  std::string name;  // the image's path, or the text
  std::string font;
  float size = 0;    // the text's size, or the corners' radius
  Color color{};     // the text's colour, or the fill
  Rect dst{};        // content units
  float alpha = 1;
  ImageWay way = ImageWay::Scaled;

  static DrawCall image(const std::string& path, const Rect& dst, float alpha) {
    return DrawCall{Kind::Image, path, {}, 0, Color{}, dst, alpha, ImageWay::Scaled};
  }
  static DrawCall text(const std::string& text, const std::string& font, float size, Color color, const Rect& dst,
                       float alpha) {
    return DrawCall{Kind::Text, text, font, size, color, dst, alpha, ImageWay::Scaled};
  }
  static DrawCall roundedRect(const Rect& dst, float radius, Color fill, float alpha) {
    return DrawCall{Kind::RoundedRect, {}, {}, radius, fill, dst, alpha, ImageWay::Scaled};
  }

  // Exact: a call that moved by any amount draws other pixels.
  friend bool operator==(const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && a.dst.left == b.dst.left && a.dst.top == b.dst.top && a.dst.width == b.dst.width &&
           a.dst.height == b.dst.height && a.alpha == b.alpha && a.size == b.size && a.color == b.color &&
           a.name == b.name && a.font == b.font && a.way == b.way;
  }
};

}  // namespace pf::sdl
