/*
 * Ties the timers and transitions of one showing to a shared life token. Opening makes a fresh
 * token, each wrapped callback holds it weakly, and closing drops it, which silences them all.
 * Handles are filed by track as they are made, so that pausing, resuming and cancelling can reach
 * them.
 */
#include "stages/frame/stage_clock.h"

#include <algorithm>

namespace frame {

void StageClock::open() {
  life_ = std::make_shared<char>(0);
  paused_ = false;
}

void StageClock::close() { life_.reset(); }

std::function<void()> StageClock::guard(std::function<void()> fn) const {
  // Each opening makes a new token, so a callback from an earlier showing stays silent after the
  // clock is opened again.
  std::weak_ptr<char> life = life_;
  return [life, fn = std::move(fn)] {
    if (life.lock() && fn) fn();
  };
}

pf::TimerHandle StageClock::after(Track track, pf::Ms ms, std::function<void()> fn) {
  prune(track);
  pf::TimerHandle h = scheduler_.timer(ms, guard(std::move(fn)));
  // Work started during a pause is held at once, or it would run on through it; resumeAll lets it
  // go.
  if (paused_) scheduler_.pause(h);
  timers_[track].push_back(h);
  return h;
}

pf::TransitionHandle StageClock::tween(Track track, pf::ObjectId target, pf::Tween t) {
  prune(track);
  if (t.onStart) t.onStart = guard(std::move(t.onStart));
  if (t.onComplete) t.onComplete = guard(std::move(t.onComplete));
  pf::TransitionHandle h = scheduler_.transition(target, std::move(t));
  if (paused_) scheduler_.pause(h);
  transitions_[track].push_back(h);
  return h;
}

void StageClock::prune(Track track) {
  auto& ts = timers_[track];
  std::erase_if(ts, [&](pf::TimerHandle h) { return !scheduler_.pending(h); });
  auto& tr = transitions_[track];
  std::erase_if(tr, [&](pf::TransitionHandle h) { return !scheduler_.running(h); });
}

std::size_t StageClock::live(Track track) {
  prune(track);
  return timers_[track].size() + transitions_[track].size();
}

void StageClock::cancelAll() {
  forEachHandle([this](auto h) { scheduler_.cancel(h); });
  timers_.clear();
  transitions_.clear();
}

void StageClock::pauseAll() {
  paused_ = true;
  forEachHandle([this](auto h) { scheduler_.pause(h); });
}

void StageClock::resumeAll() {
  paused_ = false;
  forEachHandle([this](auto h) { scheduler_.resume(h); });
}

}  // namespace frame
