#pragma once
// Everything the game gets from the platform, owned in one place. A backend
// (SDL or headless) supplies the ResourceInfo, AudioBackend and SystemServices
// and drives time, touches and drawing.
#include <cstdint>
#include <string>

#include "audio.h"
#include "backend.h"
#include "button.h"
#include "console.h"
#include "display.h"
#include "files.h"
#include "random.h"
#include "scene.h"
#include "scheduler.h"
#include "touch.h"

namespace pf {

struct Backends {
  ResourceInfo& resources;
  AudioBackend& audio;
  SystemServices& system;
  std::string resourceDir;
  std::string documentsDir;
};

class Platform {
 public:
  explicit Platform(const Backends& backends, std::uint64_t seed = 1);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Console console;
  Display display;
  Scheduler scheduler;
  TouchInput touch;
  Buttons buttons;
  SceneManager scenes;
  Audio audio;
  Files files;
  Random random;
  SystemServices& system;

  // The content area, in content units; set once by the game at start-up.
  void setContentSize(float width, float height) { contentWidth_ = width, contentHeight_ = height; }
  float contentWidth() const { return contentWidth_; }
  float contentHeight() const { return contentHeight_; }

  // Entry points for backends and tests: each ends at a safe point.
  void injectTouch(TouchPhase phase, Point p, long finger = 0);
  void advance(Ms ms) { scheduler.advance(ms); }
  void safePoint();

 private:
  float contentWidth_ = 0, contentHeight_ = 0;
};

}  // namespace pf
