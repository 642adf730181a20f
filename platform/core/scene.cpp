/*
 * Queues scene changes and carries them out in applyPending, taking each scene through its
 * lifecycle handlers. A fading goto runs in two halves, old scene out and then new scene in, with
 * finishGotoFadeOut and finishGotoFadeIn as the completions; a later goto calls the same two to
 * end the fade early. The names in current_, overlay_, fadingOut_ and fadingIn_ hold the state,
 * and scenes are looked up by them in live_.
 */
#include "scene.h"

namespace pf {

SceneManager::SceneManager(Display& display, Scheduler& scheduler, Console& console)
    : display_(display), scheduler_(scheduler), console_(console) {}

SceneManager::~SceneManager() = default;

void SceneManager::run(Scene& scene, void (Scene::*phase)()) {
  Scheduler::OriginScope scope(scheduler_, scene.origin_);
  (scene.*phase)();
}

// Goes by origin, not name: a scene destroyed and built again gets a new number, so work left from
// its first life gives false here.
bool SceneManager::shownOrFading(Origin origin) {
  for (const std::string* name : {&current_, &overlay_, &fadingOut_, &fadingIn_})
    if (Scene* s = find(*name); s && s->origin_ == origin) return true;
  return false;
}

void SceneManager::add(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }

Scene* SceneManager::find(const std::string& name) {
  auto it = live_.find(name);
  return it == live_.end() ? nullptr : it->second.get();
}

void SceneManager::gotoScene(const std::string& name, SceneEffect effect) {
  pending_.push_back({Request::Kind::Goto, name, effect});
}
void SceneManager::showOverlay(const std::string& name, SceneEffect effect) {
  pending_.push_back({Request::Kind::ShowOverlay, name, effect});
}
void SceneManager::hideOverlay(SceneEffect effect) { pending_.push_back({Request::Kind::HideOverlay, "", effect}); }

void SceneManager::applyPending() {
  if (applying_) return;
  // Handlers run inside this loop, so a nested call returns at once and the loop itself picks up
  // what they queued.
  applying_ = true;
  while (!pending_.empty()) {
    Request r = std::move(pending_.front());
    pending_.pop_front();
    switch (r.kind) {
      case Request::Kind::Goto: doGoto(r.name, r.effect); break;
      case Request::Kind::ShowOverlay: doShowOverlay(r.name, r.effect); break;
      case Request::Kind::HideOverlay: doHideOverlay(r.effect); break;
    }
  }
  applying_ = false;
}

Scene* SceneManager::instantiate(const std::string& name) {
  if (Scene* s = find(name)) return s;
  auto factory = factories_.find(name);
  if (factory == factories_.end()) return nullptr;
  std::unique_ptr<Scene> scene = factory->second();
  scene->name_ = name;
  scene->origin_ = ++lastOrigin_;
  scene->view_ = display_.newGroup(display_.root());
  display_.find(scene->view_)->name = "scene " + name;
  display_.find(scene->view_)->origin = scene->origin_;
  display_.find(scene->view_)->visible = false;
  Scene* raw = scene.get();
  // Goes into live_ before onCreate runs, so the handler can already find its own scene.
  live_[name] = std::move(scene);
  run(*raw, &Scene::onCreate);
  return raw;
}

void SceneManager::destroy(const std::string& name) {
  // Its fade would be dropped with its view, and the scene coming in never shown.
  if (name == fadingOut_) finishGotoFadeOut();
  auto it = live_.find(name);
  if (it == live_.end()) return;
  // Taken out of live_ before onDestroy, so find no longer returns it, yet the object and its view
  // last until the handler is done.
  std::unique_ptr<Scene> scene = std::move(it->second);
  live_.erase(it);
  run(*scene, &Scene::onDestroy);
  display_.remove(scene->view_);
}

void SceneManager::removeScene(const std::string& name) {
  // fadingOut_ is not refused: destroy first ends the fade-out, so the old scene gets onDidHide
  // before onDestroy and the new one starts fading in.
  if (name.empty() || name == current_ || name == overlay_ || name == fadingIn_) return;
  destroy(name);
}

TransitionHandle SceneManager::fade(ObjectId view, float to, Ms time, std::function<void()> done) {
  Tween t;
  t.alpha = to;
  t.time = time;
  // System keeps cancelAllTransitions off the fade; a cancelled one never runs its completion, and
  // the change of scene would stop halfway.
  t.owner = Owner::System;
  t.onComplete = std::move(done);
  return scheduler_.transition(view, std::move(t));
}

bool SceneManager::known(const std::string& name) {
  if (registered(name)) return true;
  console_.print("Scene not found: \"" + name + "\"");
  return false;
}

// The overlay goes at once, after the hide phases it has not yet had.
void SceneManager::dismissOverlay() {
  if (overlay_.empty()) return;
  if (Scene* o = find(overlay_); o && !overlayHiding_) run(*o, &Scene::onWillHide);
  finishOverlayHide();
}

// Ends a hide, either as the fade's completion or at once. The name is copied and overlay_ cleared
// first, so onDidHide and onDestroy see no overlay up.
void SceneManager::finishOverlayHide() {
  Scene* o = find(overlay_);
  scheduler_.cancel(overlayFade_);
  overlayHiding_ = false;
  std::string name = overlay_;
  overlay_.clear();
  if (!o) return;
  if (auto* v = display_.find(o->view())) v->visible = false;
  run(*o, &Scene::onDidHide);
  destroy(name);
}

void SceneManager::finishGotoFadeOut() {
  if (fadingOut_.empty()) return;
  scheduler_.cancel(gotoFade_);
  Scene* old = find(fadingOut_);
  fadingOut_.clear();
  if (old) {
    // Resets what the fade changed; doGoto sets alpha but not interactive when this scene is shown
    // again.
    if (auto* v = display_.find(old->view())) v->visible = false, v->alpha = 1, v->interactive = true;
    run(*old, &Scene::onDidHide);
  }
  Scene* next = find(fadingIn_);
  if (!next) return;
  if (auto* v = display_.find(next->view())) v->visible = true;
  gotoFade_ = fade(next->view(), 1, fadeInTime_, [this] { finishGotoFadeIn(); });
}

void SceneManager::finishGotoFadeIn() {
  if (fadingIn_.empty()) return;
  scheduler_.cancel(gotoFade_);
  Scene* next = find(fadingIn_);
  fadingIn_.clear();
  if (!next) return;
  if (auto* v = display_.find(next->view())) v->alpha = 1;
  run(*next, &Scene::onDidShow);
}

void SceneManager::finishFades() {
  // The order counts: ending the first half starts the second, which the next call then cancels
  // and completes.
  finishGotoFadeOut();
  finishGotoFadeIn();
}

void SceneManager::doGoto(const std::string& name, SceneEffect effect) {
  if (!known(name)) return;
  finishFades();
  // With an overlay up, a goto to the current scene goes on, closes the overlay and stops at the
  // old == next test.
  if (name == current_ && overlay_.empty()) return;

  // An overlay goes with the scene beneath it.
  dismissOverlay();

  Scene* old = find(current_);
  Scene* next = instantiate(name);
  if (old == next) return;
  if (old) run(*old, &Scene::onWillHide);
  previous_ = current_;
  current_ = name;

  DisplayObject* view = display_.find(next->view());
  view->visible = true;
  view->alpha = effect.kind == SceneEffect::Kind::Fade ? 0.0f : 1.0f;
  display_.toFront(next->view());
  run(*next, &Scene::onWillShow);

  if (effect.kind == SceneEffect::Kind::Fade && effect.time > 0) {
    fadingIn_ = name;
    // The odd millisecond goes to the fade-out: 501 gives 251 out and 250 in.
    fadeInTime_ = effect.time / 2;
    if (old) {
      fadingOut_ = old->name();
      if (auto* v = display_.find(old->view())) v->interactive = false;
      if (auto* v = display_.find(next->view())) v->visible = false;
      gotoFade_ = fade(old->view(), 0, effect.time - effect.time / 2, [this] { finishGotoFadeOut(); });
    } else {
      gotoFade_ = fade(next->view(), 1, fadeInTime_, [this] { finishGotoFadeIn(); });
    }
    return;
  }
  if (old) {
    if (auto* v = display_.find(old->view())) v->visible = false;
    run(*old, &Scene::onDidHide);
  }
  // Cut and fade give the same order: old onWillHide, new onWillShow, old onDidHide, new
  // onDidShow.
  run(*next, &Scene::onDidShow);
}

void SceneManager::doShowOverlay(const std::string& name, SceneEffect effect) {
  if (!known(name)) return;
  // Comes before instantiate, so showing the overlay that is already up destroys it and builds a
  // new one.
  dismissOverlay();
  Scene* o = instantiate(name);
  if (!o || name == current_) return;
  o->parent_ = current_;
  overlay_ = name;
  DisplayObject* view = display_.find(o->view());
  view->visible = true;
  display_.toFront(o->view());
  run(*o, &Scene::onWillShow);
  if (effect.kind == SceneEffect::Kind::Fade && effect.time > 0) {
    view->alpha = 0;
    overlayFade_ = fade(o->view(), 1, effect.time, [this, name] {
      if (overlay_ == name && !overlayHiding_)
        if (Scene* shown = find(name)) run(*shown, &Scene::onDidShow);
    });
  } else {
    view->alpha = 1;
    run(*o, &Scene::onDidShow);
  }
}

void SceneManager::doHideOverlay(SceneEffect effect) {
  Scene* o = find(overlay_);
  if (!o || overlayHiding_) return;
  // Stops a fade-in still running, whose onDidShow then never comes. The fade-out starts from the
  // alpha reached, such as 0.25 after 100 of 400 ms.
  scheduler_.cancel(overlayFade_);
  overlayHiding_ = true;
  // A fading overlay is on its way out: its buttons must not act any more.
  if (auto* v = display_.find(o->view())) v->interactive = false;
  run(*o, &Scene::onWillHide);
  if (effect.kind == SceneEffect::Kind::Fade && effect.time > 0) {
    std::string name = overlay_;
    overlayFade_ = fade(o->view(), 0, effect.time, [this, name] {
      if (overlay_ == name && overlayHiding_) finishOverlayHide();
    });
  } else {
    finishOverlayHide();
  }
}

}  // namespace pf
