#pragma once
// Mouse and finger coordinates are relative to the window as it was when SDL
// queued the event, and the window may have been resized since: SDL even keeps
// only the last of several size changes in its queue. A watch, which sees every
// event as it is queued and in order, notes the window size each pointer event
// was made at.
#include <deque>
#include <mutex>

#include <SDL.h>

namespace pf::sdl {

struct WindowSize {
  int width = 0, height = 0;
};

class PointerSizes {
 public:
  explicit PointerSizes(SDL_Window* window);
  ~PointerSizes();
  PointerSizes(const PointerSizes&) = delete;
  PointerSizes& operator=(const PointerSizes&) = delete;

  // The window size the coordinates of a mouse or finger event are relative to.
  WindowSize sizeFor(const SDL_Event& e);

 private:
  struct Stamp {
    SDL_Event event;
    WindowSize size;
  };
  static int watch(void* self, SDL_Event* e);
  WindowSize current() const;

  SDL_Window* window_;
  Uint32 windowId_;
  std::mutex mutex_;  // pushers may be on other threads
  WindowSize queued_;  // the size as of the events queued so far
  std::deque<Stamp> stamps_;
};

}  // namespace pf::sdl
