#pragma once
// Named scenes with their lifecycle, going from one to another by name, and one
// overlay above the current scene.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "console.h"
#include "display.h"
#include "scheduler.h"

namespace pf {

class Scene {
 public:
  virtual ~Scene() = default;
  virtual void onCreate() {}
  virtual void onWillShow() {}
  virtual void onDidShow() {}
  virtual void onWillHide() {}
  virtual void onDidHide() {}
  virtual void onDestroy() {}

  const std::string& name() const { return name_; }
  ObjectId view() const { return view_; }
  // For an overlay: the scene beneath it, which stays the current scene.
  const std::string& parentName() const { return parent_; }
  // What the timers, transitions and sound callbacks this scene's code starts are filed under.
  Origin origin() const { return origin_; }

 private:
  friend class SceneManager;
  std::string name_;
  Origin origin_ = 0;
  ObjectId view_;
  std::string parent_;
};

struct SceneEffect {
  enum class Kind { None, Fade } kind = Kind::None;
  Ms time = 0;
  static SceneEffect fade(Ms ms) { return {Kind::Fade, ms}; }
};

class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  SceneManager(Display& display, Scheduler& scheduler, Console& console);
  ~SceneManager();

  void add(const std::string& name, Factory factory);
  bool registered(const std::string& name) const { return factories_.count(name) > 0; }

  // Requests are carried out at the next safe point, in the order made.
  void gotoScene(const std::string& name, SceneEffect effect = {});
  void showOverlay(const std::string& name, SceneEffect effect = {});
  void hideOverlay(SceneEffect effect = {});
  // Destroys a scene that is neither current nor the overlay.
  void removeScene(const std::string& name);
  // Once a scene has appeared, the one shown before it goes: only the current
  // scene (and an overlay) stays in memory.
  void removePreviousScene() { removeScene(previous_); }

  const std::string& currentName() const { return current_; }
  const std::string& previousName() const { return previous_; }
  const std::string& overlayName() const { return overlay_; }
  Scene* find(const std::string& name);
  // True for the scene of this origin while it is current, the overlay, or fading in or out.
  bool shownOrFading(Origin origin);

  void applyPending();

 private:
  struct Request {
    enum class Kind { Goto, ShowOverlay, HideOverlay } kind;
    std::string name;
    SceneEffect effect;
  };
  // Runs a lifecycle handler as the scene's own code.
  void run(Scene& scene, void (Scene::*phase)());
  Scene* instantiate(const std::string& name);
  void destroy(const std::string& name);
  void doGoto(const std::string& name, SceneEffect effect);
  void doShowOverlay(const std::string& name, SceneEffect effect);
  void doHideOverlay(SceneEffect effect);
  // False, with a console line, for a name nobody registered.
  bool known(const std::string& name);
  void dismissOverlay();
  void finishOverlayHide();
  void finishFades();
  void finishGotoFadeOut();
  void finishGotoFadeIn();
  TransitionHandle fade(ObjectId view, float to, Ms time, std::function<void()> done);

  Display& display_;
  Scheduler& scheduler_;
  Console& console_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::unique_ptr<Scene>> live_;
  std::deque<Request> pending_;
  bool applying_ = false;

  std::string current_, previous_, overlay_;
  bool overlayHiding_ = false;
  TransitionHandle overlayFade_;
  // A fading goto in progress: the scene going away, then the one coming in.
  std::string fadingOut_, fadingIn_;
  Ms fadeInTime_ = 0;
  TransitionHandle gotoFade_;
  Origin lastOrigin_ = 0;
};

}  // namespace pf
