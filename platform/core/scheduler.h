#pragma once
// One deterministic clock for timers and transitions: integer milliseconds of
// virtual time, events ordered by (due time, creation order).
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

#include "display.h"
#include "handle.h"

namespace pf {

using Ms = std::int64_t;

// Who started a timer or transition: "cancel all" only touches the game's own.
enum class Owner { Game, System };

struct Tween {
  std::optional<float> x, y, xScale, yScale, alpha;
  Ms time = 0;
  Ms delay = 0;
  std::function<void()> onStart;
  std::function<void()> onComplete;
  Owner owner = Owner::Game;
};

class Scheduler {
 public:
  explicit Scheduler(Display& display);

  Ms now() const { return now_; }

  // Calls `fn(repetition)` after `delay` ms, `times` times (repetition counts from 1);
  // times <= 0 repeats until cancelled.
  TimerHandle timer(Ms delay, std::function<void(int)> fn, int times = 1, Owner owner = Owner::Game);
  TimerHandle timer(Ms delay, std::function<void()> fn) {
    return timer(delay, [f = std::move(fn)](int) { f(); });
  }
  void cancel(TimerHandle);
  void pause(TimerHandle);
  void resume(TimerHandle);
  bool pending(TimerHandle) const;
  bool paused(TimerHandle) const;

  // Runs `fn` at the next safe point, at the current time.
  void post(std::function<void()> fn);

  // Linear tween of the given properties from their values when it starts.
  TransitionHandle transition(ObjectId target, Tween tween);
  void cancel(TransitionHandle);
  void pause(TransitionHandle);
  void resume(TransitionHandle);
  bool running(TransitionHandle) const;
  bool paused(TransitionHandle) const;
  // Cancels every transition of the game (never the engine's own fades).
  void cancelAllTransitions();
  std::size_t transitionCount() const { return transitions_.size(); }

  // Moves time forward, firing every event at its exact due time.
  void advance(Ms ms);

  // Called after every event: where deferred work (scene changes) is applied.
  void setSafePoint(std::function<void()> fn) { safePoint_ = std::move(fn); }

  // The origin the running code works for. Timers and transitions take it when
  // they are made, and their callbacks run under it again.
  Origin origin() const { return origin_; }
  class OriginScope {
   public:
    OriginScope(Scheduler& s, Origin o) : s_(s), saved_(s.origin_) { s.origin_ = o; }
    ~OriginScope() { s_.origin_ = saved_; }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

   private:
    Scheduler& s_;
    Origin saved_;
  };
  // The origin of each live timer and transition the game started.
  std::vector<Origin> liveOrigins() const;

 private:
  struct TimerRecord {
    std::function<void(int)> fn;
    Ms delay = 0;
    Ms due = 0;
    Ms remaining = 0;  // while paused
    int times = 1, fired = 0;
    bool paused = false;
    std::uint64_t seq = 0;
    std::uint32_t epoch = 0;
    Owner owner = Owner::Game;
    Origin origin = 0;
  };
  struct TransitionRecord {
    ObjectId target;
    Tween tween;
    float from[5]{};
    bool started = false, paused = false;
    Ms begin = 0, end = 0;     // running span
    Ms remaining = 0;          // while paused: time to its next event
    std::uint64_t seq = 0;
    std::uint32_t epoch = 0;
    Origin origin = 0;
  };
  enum class EventKind { Timer, TransitionStart, TransitionEnd };
  struct Event {
    Ms due;
    std::uint64_t seq;
    EventKind kind;
    std::uint32_t index, generation, epoch;
    bool operator>(const Event& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };

  void push(Ms due, std::uint64_t seq, EventKind kind, std::uint32_t index, std::uint32_t generation,
            std::uint32_t epoch);
  bool isCurrent(const Event& e) const;
  void fire(const Event& e);
  void applyTweens();
  void applyTween(TransitionRecord& t);
  void captureFrom(TransitionRecord& t, const DisplayObject& o);

  Display& display_;
  Ms now_ = 0;
  std::uint64_t nextSeq_ = 1;
  SlotMap<TimerRecord, TimerTag> timers_;
  SlotMap<TransitionRecord, TransitionTag> transitions_;
  std::priority_queue<Event, std::vector<Event>, std::greater<Event>> queue_;
  std::function<void()> safePoint_;
  Origin origin_ = 0;
};

}  // namespace pf
