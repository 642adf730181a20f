/*
 * Wires the engine's parts to each other and to the backend, and has the scheduler call safePoint.
 */
#include "platform.h"

namespace pf {

Platform::Platform(const Backends& b, std::uint64_t seed)
    : display(b.resources, console),
      scheduler(display),
      touch(display, scheduler),
      buttons(display, touch),
      scenes(display, scheduler, console),
      audio(b.audio, scheduler, console),
      files(b.resourceDir, b.documentsDir),
      random(seed),
      system(b.system) {
  scheduler.setSafePoint([this] { safePoint(); });
}

void Platform::injectTouch(TouchPhase phase, Point p, long finger) {
  touch.inject(phase, p, finger);
  safePoint();
}

void Platform::safePoint() {
  // Scenes go first, so that display objects removed while they change are freed in this same
  // pass.
  scenes.applyPending();
  display.collectGarbage();
}

}  // namespace pf
