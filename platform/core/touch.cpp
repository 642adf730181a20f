#include "touch.h"

namespace pf {

bool TouchInput::deliver(ObjectId id, const TouchEvent& e) {
  DisplayObject* o = display_.find(id);
  if (!o || !o->onTouch) return false;
  TouchEvent copy = e;
  copy.target = id;
  auto handler = o->onTouch;  // the handler may replace or remove itself
  // A touch is handled for the scene the touched object belongs to.
  Scheduler::OriginScope scope(scheduler_, display_.originOf(id));
  return handler(copy);
}

void TouchInput::inject(TouchPhase phase, Point p, long finger) {
  if (phase == TouchPhase::Began) {
    if (active_) return;
    active_ = finger;
    start_ = p;
    focus_ = ObjectId{};
  } else if (!active_ || *active_ != finger) {
    return;
  }
  TouchEvent e{phase, p, start_, ObjectId{}};
  bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

  if (focus_ && display_.alive(focus_)) {
    deliver(focus_, e);
  } else {
    focus_ = ObjectId{};
    for (ObjectId id : display_.hitTest(p))
      if (deliver(id, e)) break;
  }
  if (last) {
    active_.reset();
    focus_ = ObjectId{};
  }
}

}  // namespace pf
