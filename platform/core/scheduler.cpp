/*
 * Runs timers and tweens on a virtual clock that moves only in advance. Each timer or transition
 * is a record in a slot map, and the queue holds events that refer to it by index and generation.
 * Cancelling or pausing leaves the event queued; isCurrent drops it when it comes up. advance goes
 * from one due time to the next, brings the tweens up to date, fires the event under the origin
 * its record was made with, and calls the safe point.
 */
#include "scheduler.h"

#include <algorithm>

namespace pf {

namespace {

// The numbers are also the places in TransitionRecord::from, and goal must use the same ones, or a
// tween would start one property from another's value.
float* property(DisplayObject& o, int which) {
  switch (which) {
    case 0: return &o.x;
    case 1: return &o.y;
    case 2: return &o.xScale;
    case 3: return &o.yScale;
    default: return &o.alpha;
  }
}

const std::optional<float>& goal(const Tween& t, int which) {
  switch (which) {
    case 0: return t.x;
    case 1: return t.y;
    case 2: return t.xScale;
    case 3: return t.yScale;
    default: return t.alpha;
  }
}

}  // namespace

Scheduler::Scheduler(Display& display) : display_(display) {}

void Scheduler::push(Ms due, std::uint64_t seq, EventKind kind, std::uint32_t index, std::uint32_t generation,
                     std::uint32_t epoch) {
  queue_.push(Event{due, seq, kind, index, generation, epoch});
}

TimerHandle Scheduler::timer(Ms delay, std::function<void(int)> fn, int times, Owner owner) {
  TimerRecord r;
  r.fn = std::move(fn);
  r.delay = std::max<Ms>(0, delay);
  r.due = now_ + r.delay;
  r.times = times;
  r.seq = nextSeq_++;
  r.owner = owner;
  r.origin = origin_;
  Ms due = r.due;
  std::uint64_t seq = r.seq;
  TimerHandle h = timers_.insert(std::move(r));
  push(due, seq, EventKind::Timer, h.index, h.generation, 0);
  return h;
}

void Scheduler::post(std::function<void()> fn) {
  timer(0, [f = std::move(fn)](int) { f(); }, 1, Owner::System);
}

void Scheduler::cancel(TimerHandle h) { timers_.erase(h); }

void Scheduler::pause(TimerHandle h) {
  TimerRecord* r = timers_.find(h);
  if (!r || r->paused) return;
  r->remaining = r->due - now_;
  r->paused = true;
  // Outdates the event already queued. Due at 500, paused at 300 and resumed at 400, the timer
  // fires at 600, and the old event for 500 is dropped.
  ++r->epoch;
}

void Scheduler::resume(TimerHandle h) {
  TimerRecord* r = timers_.find(h);
  if (!r || !r->paused) return;
  r->paused = false;
  r->due = now_ + r->remaining;
  ++r->epoch;
  push(r->due, r->seq, EventKind::Timer, h.index, h.generation, r->epoch);
}

bool Scheduler::pending(TimerHandle h) const { return timers_.find(h) != nullptr; }

bool Scheduler::paused(TimerHandle h) const {
  const TimerRecord* r = timers_.find(h);
  return r && r->paused;
}

TransitionHandle Scheduler::transition(ObjectId target, Tween tween) {
  TransitionRecord r;
  r.target = target;
  r.tween = std::move(tween);
  r.tween.time = std::max<Ms>(0, r.tween.time);
  r.begin = now_ + std::max<Ms>(0, r.tween.delay);  // due time of the start while not started
  r.seq = nextSeq_++;
  r.origin = origin_;
  Ms due = r.begin;
  std::uint64_t seq = r.seq;
  TransitionHandle h = transitions_.insert(std::move(r));
  push(due, seq, EventKind::TransitionStart, h.index, h.generation, 0);
  return h;
}

void Scheduler::cancel(TransitionHandle h) { transitions_.erase(h); }

void Scheduler::captureFrom(TransitionRecord& t, const DisplayObject& o) {
  for (int i = 0; i < 5; ++i) t.from[i] = *property(const_cast<DisplayObject&>(o), i);
}

void Scheduler::pause(TransitionHandle h) {
  TransitionRecord* t = transitions_.find(h);
  if (!t || t->paused) return;
  if (t->started) {
    // Must come before paused is set, since applyTween skips paused records.
    applyTween(*t);
    t->remaining = t->end - now_;
  } else {
    t->remaining = t->begin - now_;
  }
  t->paused = true;
  ++t->epoch;
}

void Scheduler::resume(TransitionHandle h) {
  TransitionRecord* t = transitions_.find(h);
  if (!t || !t->paused) return;
  t->paused = false;
  ++t->epoch;
  if (!t->started) {
    t->begin = now_ + t->remaining;
    push(t->begin, t->seq, EventKind::TransitionStart, h.index, h.generation, t->epoch);
    return;
  }
  // Starts afresh from the present values. If x goes from 0 to 100 in 1000 ms and is paused at
  // 400, it resumes from 40 with 600 ms left, so its speed stays the same.
  if (DisplayObject* o = display_.find(t->target)) captureFrom(*t, *o);
  t->begin = now_;
  t->end = now_ + t->remaining;
  push(t->end, t->seq, EventKind::TransitionEnd, h.index, h.generation, t->epoch);
}

bool Scheduler::running(TransitionHandle h) const { return transitions_.find(h) != nullptr; }

bool Scheduler::paused(TransitionHandle h) const {
  const TransitionRecord* t = transitions_.find(h);
  return t && t->paused;
}

void Scheduler::cancelAllTransitions() {
  std::vector<TransitionHandle> game;
  transitions_.forEach([&](TransitionHandle h, TransitionRecord& t) {
    if (t.tween.owner == Owner::Game) game.push_back(h);
  });
  for (auto h : game) transitions_.erase(h);
}

void Scheduler::applyTween(TransitionRecord& t) {
  if (!t.started || t.paused) return;
  DisplayObject* o = display_.find(t.target);
  if (!o) return;
  Ms span = t.end - t.begin;
  // A tween of no length counts as complete, which also avoids dividing by zero. With a span from
  // 1000 to 1500, now_ at 1250 gives 0.5.
  float f = span <= 0 ? 1.0f : std::clamp(float(now_ - t.begin) / float(span), 0.0f, 1.0f);
  for (int i = 0; i < 5; ++i) {
    const auto& g = goal(t.tween, i);
    // Only properties with a goal are written, so another transition can move the rest of the
    // object.
    if (g) *property(*o, i) = t.from[i] + (*g - t.from[i]) * f;
  }
}

void Scheduler::applyTweens() {
  std::vector<TransitionHandle> orphans;
  transitions_.forEach([&](TransitionHandle h, TransitionRecord& t) {
    if (!display_.alive(t.target))
      orphans.push_back(h);
    else
      applyTween(t);
  });
  for (auto h : orphans) transitions_.erase(h);  // their object is gone: no completion
}

bool Scheduler::isCurrent(const Event& e) const {
  if (e.kind == EventKind::Timer) {
    const TimerRecord* r = timers_.find(TimerHandle{e.index, e.generation});
    return r && !r->paused && r->epoch == e.epoch;
  }
  const TransitionRecord* t = transitions_.find(TransitionHandle{e.index, e.generation});
  if (!t || t->paused || t->epoch != e.epoch) return false;
  // A start event counts only before the start, an end event only after it.
  return (e.kind == EventKind::TransitionStart) != t->started;
}

// Gives one entry per record, paused ones included, so an origin can appear several times.
std::vector<Origin> Scheduler::liveOrigins() const {
  std::vector<Origin> out;
  timers_.forEach([&](TimerHandle, const TimerRecord& r) {
    if (r.owner == Owner::Game) out.push_back(r.origin);
  });
  transitions_.forEach([&](TransitionHandle, const TransitionRecord& t) {
    if (t.tween.owner == Owner::Game) out.push_back(t.origin);
  });
  return out;
}

void Scheduler::fire(const Event& e) {
  if (e.kind == EventKind::Timer) {
    TimerHandle h{e.index, e.generation};
    TimerRecord* r = timers_.find(h);
    // The record is there without a check, because advance calls fire straight after isCurrent has
    // accepted the event.
    OriginScope scope(*this, r->origin);
    int repetition = ++r->fired;
    if (r->times > 0 && repetition >= r->times) {
      auto fn = std::move(r->fn);
      // Erased before the last call, so pending is already false in the callback; fn was moved out
      // first to outlive the record.
      timers_.erase(h);
      fn(repetition);
    } else {
      // now_ is the due time here, so repeats do not drift. The next event is queued before the
      // call, so a cancel or pause from the callback outdates it too.
      r->due = now_ + r->delay;
      push(r->due, r->seq, EventKind::Timer, h.index, h.generation, r->epoch);
      auto fn = r->fn;  // the callback may cancel its own timer
      fn(repetition);
    }
    return;
  }
  TransitionHandle h{e.index, e.generation};
  TransitionRecord* t = transitions_.find(h);
  DisplayObject* o = t ? display_.find(t->target) : nullptr;
  if (!o) {
    transitions_.erase(h);
    return;
  }
  OriginScope scope(*this, t->origin);
  if (e.kind == EventKind::TransitionStart) {
    captureFrom(*t, *o);
    t->started = true;
    t->begin = now_;
    t->end = now_ + t->tween.time;
    push(t->end, t->seq, EventKind::TransitionEnd, h.index, h.generation, t->epoch);
    if (t->tween.onStart) {
      auto fn = t->tween.onStart;
      fn();
    }
    return;
  }
  // Sets the exact goals, free of the rounding in applyTween.
  for (int i = 0; i < 5; ++i)
    if (const auto& g = goal(t->tween, i)) *property(*o, i) = *g;
  auto done = std::move(t->tween.onComplete);
  transitions_.erase(h);
  if (done) done();
}

void Scheduler::advance(Ms ms) {
  Ms target = now_ + std::max<Ms>(0, ms);
  if (safePoint_) safePoint_();  // requests made outside any event start now, not at the end
  // Events queued by callbacks count too: a repeating 100 ms timer started at 0 fires at 100, 200
  // and 300 in advance(350).
  while (!queue_.empty() && queue_.top().due <= target) {
    Event e = queue_.top();
    queue_.pop();
    if (!isCurrent(e)) continue;
    now_ = std::max(now_, e.due);
    // Lets the callback see objects where they are at this moment.
    applyTweens();
    if (!isCurrent(e)) continue;  // its object went away just now
    fire(e);
    if (safePoint_) safePoint_();
  }
  now_ = target;
  applyTweens();
  // What this last call queues, even for the current time, waits for the next advance.
  if (safePoint_) safePoint_();
}

}  // namespace pf
