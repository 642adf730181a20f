#pragma once
// When the display goes away (the X server stops, its connection breaks), Xlib
// ends the process from inside the event pump: its fatal-error path calls exit().
// While a DisplayLossHook stands, `last` runs first, on that same thread and with
// everything the loop uses still alive; then the process ends as Xlib ends it.
#include <SDL.h>

#include <functional>

namespace pf::sdl {

class DisplayLossHook {
 public:
  DisplayLossHook(SDL_Window* window, std::function<void()> last);
  ~DisplayLossHook();
  DisplayLossHook(const DisplayLossHook&) = delete;
  DisplayLossHook& operator=(const DisplayLossHook&) = delete;

 private:
  std::function<void()> last_;
  void* display_ = nullptr;     // the X connection the hook is set on; null where SDL draws otherwise
  void (*previous_)() = nullptr;  // Xlib's handler of broken connections before this one
};

}  // namespace pf::sdl
