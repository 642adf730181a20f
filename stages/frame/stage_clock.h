#pragma once
// Every timer and transition a stage starts goes through its clock, filed by
// kind: the pause holds them all, the clean-up cancels them all, and a callback
// never runs once the stage has closed its clock.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/scheduler.h"

namespace frame {

enum class Track { MatchWait, ReDrift, DriftLeg, Zoom, Intro, Peek, StageTimer };

class StageClock {
 public:
  explicit StageClock(pf::Scheduler& scheduler) : scheduler_(scheduler) {}

  // A new showing of the stage: callbacks made from now on may run.
  void open();
  // Callbacks made before this never run, even if their timer or transition survives.
  void close();
  bool isOpen() const { return life_ != nullptr; }

  pf::TimerHandle after(Track track, pf::Ms ms, std::function<void()> fn);
  pf::TransitionHandle tween(Track track, pf::ObjectId target, pf::Tween tween);
  // Wraps a callback so that it does nothing once the clock is closed.
  std::function<void()> guard(std::function<void()> fn) const;

  void cancelAll();
  void cancel(pf::TimerHandle h) { scheduler_.cancel(h); }
  void cancel(pf::TransitionHandle h) { scheduler_.cancel(h); }
  void pauseAll();
  void resumeAll();
  bool paused() const { return paused_; }

  // Live entries of a kind (for tests and checks).
  std::size_t live(Track track);
  pf::Scheduler& scheduler() { return scheduler_; }

 private:
  void prune(Track track);
  template <class F>
  void forEachHandle(F f) {
    for (auto& [track, hs] : timers_)
      for (auto h : hs) f(h);
    for (auto& [track, hs] : transitions_)
      for (auto h : hs) f(h);
  }

  pf::Scheduler& scheduler_;
  std::shared_ptr<char> life_;
  bool paused_ = false;
  std::map<Track, std::vector<pf::TimerHandle>> timers_;
  std::map<Track, std::vector<pf::TransitionHandle>> transitions_;
};

}  // namespace frame
