/*
 * Pairs pointer events with window sizes through one list, guarded by a mutex. The watch stores a
 * copy of each pointer event with the latest size it has seen; sizeFor later finds the copy that
 * equals the event it is handed and returns that size. Lookups must follow queue order, because
 * each match also discards the stamps before it.
 */
#include "pointer_sizes.h"

#include <algorithm>

namespace pf::sdl {

namespace {

constexpr std::size_t kMaxStamps = 4096;  // events nobody takes from the queue are forgotten

bool isPointer(Uint32 type) {
  return type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEMOTION ||
         type == SDL_FINGERDOWN || type == SDL_FINGERUP || type == SDL_FINGERMOTION;
}

// The same event as queued: SDL copies it whole.
bool same(const SDL_Event& a, const SDL_Event& b) {
  if (a.type != b.type || a.common.timestamp != b.common.timestamp) return false;
  switch (a.type) {
    case SDL_MOUSEMOTION: return a.motion.x == b.motion.x && a.motion.y == b.motion.y && a.motion.which == b.motion.which;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return a.button.x == b.button.x && a.button.y == b.button.y && a.button.button == b.button.button &&
             a.button.which == b.button.which;
    // Only finger events get here: stamps hold pointer events alone, and the types already match.
    default:
      return a.tfinger.fingerId == b.tfinger.fingerId && a.tfinger.touchId == b.tfinger.touchId &&
             a.tfinger.x == b.tfinger.x && a.tfinger.y == b.tfinger.y;
  }
}

}  // namespace

PointerSizes::PointerSizes(SDL_Window* window) : window_(window), windowId_(SDL_GetWindowID(window)) {
  // Set before the watch is added, since another thread's event could be stamped straight away.
  queued_ = current();
  SDL_AddEventWatch(&PointerSizes::watch, this);
}

PointerSizes::~PointerSizes() { SDL_DelEventWatch(&PointerSizes::watch, this); }

WindowSize PointerSizes::current() const {
  WindowSize s;
  SDL_GetWindowSize(window_, &s.width, &s.height);
  return s;
}

int PointerSizes::watch(void* self, SDL_Event* e) {
  auto& me = *static_cast<PointerSizes*>(self);
  bool resized = e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                 e->window.windowID == me.windowId_;
  if (!resized && !isPointer(e->type)) return 0;
  std::lock_guard<std::mutex> lock(me.mutex_);
  if (resized) {
    me.queued_ = WindowSize{e->window.data1, e->window.data2};
  } else {
    me.stamps_.push_back({*e, me.queued_});
    // The oldest stamp goes first: storing number 4097 drops number 1.
    if (me.stamps_.size() > kMaxStamps) me.stamps_.pop_front();
  }
  // SDL ignores what a watch returns, so this filters nothing.
  return 0;
}

WindowSize PointerSizes::sizeFor(const SDL_Event& e) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(stamps_.begin(), stamps_.end(), [&](const Stamp& s) { return same(s.event, e); });
  if (it == stamps_.end()) return current();  // queued before the watch began
  WindowSize size = it->size;
  // With stamps A, B, C and a match on B, A and B go and C stays.
  stamps_.erase(stamps_.begin(), it + 1);  // earlier ones were dropped from the queue
  return size;
}

}  // namespace pf::sdl
