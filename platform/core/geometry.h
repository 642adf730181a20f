/*
 * Plain value types for colours, sizes, points and boxes, where a box is its top left corner plus
 * a size.
 */
#pragma once

namespace pf {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Size {
  float width = 0, height = 0;
};

struct Point {
  float x = 0, y = 0;
};

struct Rect {
  float left = 0, top = 0, width = 0, height = 0;
  float right() const { return left + width; }
  float bottom() const { return top + height; }
  float centerX() const { return left + width / 2; }
  float centerY() const { return top + height / 2; }
  // Edges are outside here but inside for contains: with left 0 and width 10, x = 10 passes only
  // there.
  bool containsStrictly(Point p) const { return p.x > left && p.x < right() && p.y > top && p.y < bottom(); }
  bool contains(Point p) const { return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom(); }
};

}  // namespace pf
