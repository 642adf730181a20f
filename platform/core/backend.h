#pragma once
// What a backend (the SDL window or the headless test rig) supplies to the engine.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace pf {

class Scheduler;

// Sizes of assets, needed when objects are made (before anything is drawn).
class ResourceInfo {
 public:
  virtual ~ResourceInfo() = default;
  // Natural pixel size of an image; nullopt if it cannot be read.
  virtual std::optional<Size> imageSize(const std::string& path) = 0;
  // Size of a line of text in content units.
  virtual Size measureText(const std::string& font, float size, const std::string& text) = 0;
};

// Draw calls in content units; the backend maps them to the window.
class RenderTarget {
 public:
  virtual ~RenderTarget() = default;
  virtual void drawImage(const std::string& path, const Rect& dst, float alpha) = 0;
  virtual void drawText(const std::string& text, const std::string& font, float size, Color color,
                        const Rect& dst, float alpha) = 0;
  virtual void fillRoundedRect(const Rect& dst, float radius, Color fill, float alpha) = 0;
};

// Sound output. Channels are numbered 1..7. `finished` must be reported through
// the callback given to setFinishedHandler, on the game thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  using SampleId = int;
  virtual std::optional<SampleId> load(const std::string& path) = 0;
  virtual void release(SampleId) = 0;
  // loops: extra times heard after the first (0 = once, 1 = twice, -1 = forever).
  virtual bool play(int channel, SampleId, int loops) = 0;
  virtual void stop(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void setVolume(int channel, float volume) = 0;
  // Called with the channel whose sound came to its natural end.
  virtual void setFinishedHandler(std::function<void(int channel)>) = 0;
  // The game's clock, given before any play: a sound's end is timed on it.
  virtual void attach(Scheduler&) {}
};

struct DeviceInfo {
  std::string platformName;  // "Android", "iPhone OS", or the desktop's own name
  std::string model;         // "iPad" on that make's tablets
  int pixelWidth = 0;        // measured upright (portrait): width <= height
  int pixelHeight = 0;
};

// What the system's share popup reports when the child or parent is done with it.
struct SharePopupEvent {
  std::string name, type, action;
  bool limitReached = false;
};
using SharePopupListener = std::function<void(const SharePopupEvent&)>;

// Operating-system services.
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual DeviceInfo device() = 0;
  virtual void setStatusBarHidden(bool) = 0;
  virtual void setIdleTimerDisabled(bool) = 0;
  virtual bool canShowSharePopup(const std::string& service) = 0;
  virtual void showSharePopup(const std::string& service, const std::string& message,
                              const std::vector<std::string>& urls, SharePopupListener listener) = 0;
  virtual void showAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
  virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace pf
