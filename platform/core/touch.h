#pragma once
// Touch routing: one touch at a time, topmost object first, capture by one object.
#include <optional>

#include "display.h"
#include "scheduler.h"

namespace pf {

class TouchInput {
 public:
  TouchInput(Display& display, Scheduler& scheduler) : display_(display), scheduler_(scheduler) {}

  // A touch from the backend or a test, in content units. `finger` tells touches
  // apart; while one is down, others are ignored.
  void inject(TouchPhase phase, Point p, long finger = 0);

  // Sends the rest of the current touch to `id` only (none to release).
  void setFocus(ObjectId id) { focus_ = id; }
  void releaseFocus() { focus_ = ObjectId{}; }
  ObjectId focus() const { return focus_; }
  bool touching() const { return active_.has_value(); }

 private:
  bool deliver(ObjectId id, const TouchEvent& e);

  Display& display_;
  Scheduler& scheduler_;
  ObjectId focus_;
  std::optional<long> active_;
  Point start_;
};

}  // namespace pf
