#include "display_loss.h"

#include <cstdio>
#include <cstdlib>

#ifdef POBBLETON_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace pf::sdl {

namespace {

#ifdef POBBLETON_X11
// Xlib's own handler of a broken connection ends the process at once; this one
// only says so and returns, so that the connection's exit handler runs.
int sayConnectionBroken(Display* display) {
  std::fprintf(stderr, "The connection to the X server %s is broken\n", XDisplayString(display));
  return 0;
}

void lastThenExit(Display*, void* last) {
  (*static_cast<const std::function<void()>*>(last))();
  std::exit(1);  // as Xlib's own ending does
}
#endif

}  // namespace

DisplayLossHook::DisplayLossHook(SDL_Window* window, std::function<void()> last) : last_(std::move(last)) {
#ifdef POBBLETON_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  previous_ = reinterpret_cast<void (*)()>(XSetIOErrorHandler(sayConnectionBroken));
  XSetIOErrorExitHandler(static_cast<Display*>(display_), lastThenExit, &last_);
#else
  (void)window;
#endif
}

DisplayLossHook::~DisplayLossHook() {
#ifdef POBBLETON_X11
  if (!display_) return;
  XSetIOErrorExitHandler(static_cast<Display*>(display_), nullptr, nullptr);  // Xlib's own again
  XSetIOErrorHandler(reinterpret_cast<XIOErrorHandler>(previous_));
#endif
}

}  // namespace pf::sdl
