#pragma once
// A whole game on the headless backend, started as at launch, with the stages
// registered; helpers to find and touch what is on screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game.h"
#include "app/progress_store.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "screens/screens.h"
#include "stages/colour/colour_stages.h"
#include "stages/shape/shape_stages.h"
#include "stages/size/size_stages.h"
#include "stages/frame/stage_frame.h"
#include "tests/platform/test_dirs.h"

namespace testing_support {

class StageRig {
 public:
  explicit StageRig(std::uint64_t seed = 7) : rig(POBBLETON_RESOURCE_DIR, docs.str(), seed) {
    game = std::make_unique<game::Game>(rig.p());
    screens::registerScreens(*game);
    stages::registerColourStages(*game);
    stages::registerSizeStages(*game);
    stages::registerShapeStages(*game);
    game::startUp(*game);
    rig.advance(0);
  }

  pf::Platform& p() { return rig.p(); }
  float W() const { return game->globals.W; }
  float H() const { return game->globals.H; }
  pf::Ms now() { return p().scheduler.now(); }

  void open(const std::string& scene) {
    p().scenes.gotoScene(scene);
    rig.advance(0);
  }
  template <class S = frame::StageFrame>
  S* stage(const std::string& scene) {
    return dynamic_cast<S*>(p().scenes.find(scene));
  }
  pf::DisplayObject* object(pf::ObjectId id) { return p().display.find(id); }
  pf::Point centre(pf::ObjectId id) {
    auto* o = object(id);
    return {o->x, o->y};
  }

  // The first button with this id inside the scene's view (the main menu's
  // score plaque shares "MIX" with the world button made before it), or none.
  pf::ObjectId button(const std::string& scene, const std::string& id) {
    pf::ObjectId found;
    pf::Scene* shown = p().scenes.find(scene);
    if (!shown) return found;
    walk(p().display.find(shown->view()), [&](pf::DisplayObject& o) {
      if (!found && o.button && o.button->spec.id == id) found = o.id;
    });
    return found;
  }
  void tapButton(const std::string& scene, const std::string& id) {
    pf::ObjectId b = button(scene, id);
    ASSERT_TRUE(b) << "no button " << id << " on " << scene;
    rig.tap(p().display.worldCenter(b));
    rig.advance(0);
  }
  bool showsText(const std::string& scene, const std::string& text) {
    bool found = false;
    walk(p().display.find(p().scenes.find(scene)->view()), [&](pf::DisplayObject& o) {
      if (o.kind == pf::Kind::Text && o.text == text) found = true;
    });
    return found;
  }
  // Times (ms) at which a sound file started on a channel.
  std::vector<pf::Ms> playTimes(int channel, const std::string& path) {
    std::vector<pf::Ms> out;
    for (const auto& e : rig.audio.plays(channel))
      if (e.path == path) out.push_back(e.time);
    return out;
  }

  TempDir docs;
  pf::headless::Rig rig;
  std::unique_ptr<game::Game> game;

 private:
  template <class F>
  static void walk(pf::DisplayObject* o, F&& f) {
    if (!o) return;
    f(*o);
    for (auto& c : o->children) walk(c.get(), f);
  }
};

}  // namespace testing_support
