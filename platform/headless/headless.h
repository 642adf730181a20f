#pragma once
// The test backend: no window, virtual time moved by the test, scripted touches
// in content units, and a record of every sound call and alert.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/platform.h"

namespace pf::headless {

class Resources : public ResourceInfo {
 public:
  explicit Resources(std::string resourceDir) : dir_(std::move(resourceDir)) {}
  std::optional<Size> imageSize(const std::string& path) override;
  // Text is measured with a fixed advance: good enough to lay out and hit-test.
  Size measureText(const std::string& font, float size, const std::string& text) override;

 private:
  std::string dir_;
  std::map<std::string, std::optional<Size>> cache_;
};

struct SoundEvent {
  enum class Kind { Play, Stop, Pause, Resume, Finish, Volume } kind;
  Ms time = 0;
  int channel = 0;
  std::string path;  // Play and Finish
  int loops = 0;
  float volume = 1;  // the channel's volume at the time
};

class Audio : public AudioBackend {
 public:
  explicit Audio(std::string resourceDir) : dir_(std::move(resourceDir)) {}
  void attach(Scheduler& scheduler) override { scheduler_ = &scheduler; }

  std::optional<SampleId> load(const std::string& path) override;
  void release(SampleId) override;
  bool play(int channel, SampleId, int loops) override;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setVolume(int channel, float volume) override;
  void setFinishedHandler(std::function<void(int)> handler) override { finished_ = std::move(handler); }

  const std::vector<SoundEvent>& events() const { return events_; }
  std::vector<SoundEvent> plays(int channel) const;
  std::vector<SoundEvent> plays(const std::string& path) const;
  long lengthOf(const std::string& path) const;
  int liveSamples() const { return int(samples_.size()); }

 private:
  struct Sample {
    std::string path;
    long lengthMs = 0;
  };
  void record(SoundEvent::Kind kind, int channel, const std::string& path = "", int loops = 0);

  std::string dir_;
  Scheduler* scheduler_ = nullptr;
  std::function<void(int)> finished_;
  std::map<SampleId, Sample> samples_;
  SampleId nextId_ = 1;
  std::map<int, TimerHandle> endings_;
  std::map<int, std::string> playing_;
  std::map<int, float> volumes_;
  std::vector<SoundEvent> events_;
};

class System : public SystemServices {
 public:
  DeviceInfo info{"Desktop", "Headless", 800, 1280};
  bool statusBarHidden = false, idleTimerDisabled = false;
  bool shareAvailable = false;
  struct Alert {
    std::string title, message, button;
  };
  std::vector<Alert> alerts;
  struct Share {
    std::string service, message;
    std::vector<std::string> urls;
  };
  std::vector<Share> shares;
  std::vector<std::string> urls;
  SharePopupListener shareListener;
  // The popup closes as a person would close it: its listener hears the event.
  void closeSharePopup(const SharePopupEvent& event) {
    if (auto listener = std::move(shareListener)) listener(event);
  }

  DeviceInfo device() override { return info; }
  void setStatusBarHidden(bool hidden) override { statusBarHidden = hidden; }
  void setIdleTimerDisabled(bool disabled) override { idleTimerDisabled = disabled; }
  bool canShowSharePopup(const std::string&) override { return shareAvailable; }
  void showSharePopup(const std::string& service, const std::string& message, const std::vector<std::string>& links,
                      SharePopupListener listener) override {
    shares.push_back({service, message, links});
    shareListener = std::move(listener);
  }
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override {
    alerts.push_back({title, message, button});
  }
  bool openUrl(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
};

// A draw recorder, for tests that look at what would be on screen.
class DrawLog : public RenderTarget {
 public:
  struct Draw {
    std::string what;  // image path or text
    Rect box;
    float alpha;
    Color color;
  };
  std::vector<Draw> draws;
  void drawImage(const std::string& path, const Rect& dst, float alpha) override {
    draws.push_back({path, dst, alpha, {}});
  }
  void drawText(const std::string& text, const std::string&, float, Color color, const Rect& dst,
                float alpha) override {
    draws.push_back({text, dst, alpha, color});
  }
  void fillRoundedRect(const Rect& dst, float, Color fill, float alpha) override {
    draws.push_back({"<rounded rect>", dst, alpha, fill});
  }
};

// The whole headless rig: backends plus the platform on them.
class Rig {
 public:
  explicit Rig(std::string resourceDir, std::string documentsDir, std::uint64_t seed = 1);

  Resources resources;
  Audio audio;
  System system;
  std::unique_ptr<Platform> platform;

  Platform& p() { return *platform; }
  void advance(Ms ms) { platform->advance(ms); }
  void press(Point at) { platform->injectTouch(TouchPhase::Began, at); }
  void move(Point to) { platform->injectTouch(TouchPhase::Moved, to); }
  void release(Point at) { platform->injectTouch(TouchPhase::Ended, at); }
  void tap(Point at) {
    press(at);
    release(at);
  }
  // Press at `from`, move there in `steps` even steps, release at `to`.
  void drag(Point from, Point to, int steps = 10);
  std::vector<DrawLog::Draw> frame() const;
};

}  // namespace pf::headless
