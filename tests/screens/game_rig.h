#pragma once
// The whole game on the headless backend: the real assets, a temporary documents
// directory, and helpers to find and tap what is on screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/game.h"
#include "app/progress_store.h"
#include "app/stage_scene.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "screens/screens.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace testing_support {

// Stands in for a stage: sets its level code and notes when it is resumed.
class TestStage : public game::StageScene {
 public:
  TestStage(game::Game& g, std::string code) : game_(g), code_(std::move(code)) {}
  void onWillShow() override { game_.globals.currentLevel = code_; }
  void resumeGame() override {
    if (game_.platform.scenes.currentName() == name()) resumedAt.push_back(game_.platform.scheduler.now());
  }
  std::vector<pf::Ms> resumedAt;

 private:
  game::Game& game_;
  std::string code_;
};

class GameRig {
 public:
  GameRig() : rig(POBBLETON_RESOURCE_DIR, documents.str()), game(rig.p()) {
    // The working copy is made here, so the tests do not depend on the template.
    writeProgressDatabase(documents.file("PobbletonDb.sqlite"));
    writeBytes(documents.file("AppVersion"), "1.1");
  }

  // Marks columns completed (Level11..Level40 by stage number) in the working copy.
  void complete(std::initializer_list<int> stages) {
    for (int s : stages)
      runSql(documents.file("PobbletonDb.sqlite"),
             "UPDATE LevelCompleted SET Level" + std::to_string(s) + "='1' WHERE rowid=1;");
  }
  void completeAll() {
    for (int s = 11; s <= 40; ++s) complete({s});
  }

  // Stand-ins for stages, registered under their scene names.
  void addTestStages() {
    for (int s = 11; s <= 40; ++s) {
      std::string name = "Stage" + std::to_string(s);
      std::string code = s <= 20 ? std::to_string(s - 10) : std::to_string(s);
      rig.p().scenes.add(name, [this, name, code] {
        auto stage = std::make_unique<TestStage>(game, code);
        stages[name] = stage.get();
        return stage;
      });
    }
  }

  void start() {
    screens::registerScreens(game);
    game::startUp(game);
    rig.p().safePoint();
  }
  void go(const std::string& scene) {
    rig.p().scenes.gotoScene(scene);
    rig.p().safePoint();
  }
  const std::string& current() { return rig.p().scenes.currentName(); }

  // Every visible button with this id, in drawing order.
  std::vector<pf::ObjectId> buttons(const std::string& id) {
    std::vector<pf::ObjectId> out;
    walk([&](const pf::DisplayObject& o) {
      if (o.button && o.button->spec.id == id && rig.p().display.effectivelyVisible(o.id)) out.push_back(o.id);
    });
    return out;
  }
  pf::ObjectId button(const std::string& id) {
    auto all = buttons(id);
    EXPECT_FALSE(all.empty()) << "no button " << id;
    return all.empty() ? pf::ObjectId{} : all.front();
  }
  pf::Point centre(pf::ObjectId id) { return rig.p().display.worldCenter(id); }
  void tap(const std::string& id) { rig.tap(centre(button(id))); }

  // The visible texts, and the first visible object showing an image.
  std::vector<const pf::DisplayObject*> texts() {
    std::vector<const pf::DisplayObject*> out;
    walk([&](const pf::DisplayObject& o) {
      if (o.kind == pf::Kind::Text && rig.p().display.effectivelyVisible(o.id)) out.push_back(&o);
    });
    return out;
  }
  const pf::DisplayObject* text(const std::string& starting) {
    for (auto* t : texts())
      if (t->text.rfind(starting, 0) == 0) return t;
    return nullptr;
  }
  std::vector<const pf::DisplayObject*> images(const std::string& path) {
    std::vector<const pf::DisplayObject*> out;
    walk([&](const pf::DisplayObject& o) {
      if (o.kind == pf::Kind::Image && o.image == path && rig.p().display.effectivelyVisible(o.id)) out.push_back(&o);
    });
    return out;
  }

  void advance(pf::Ms ms) { rig.advance(ms); }
  std::size_t plays(int channel) { return rig.audio.plays(channel).size(); }

  TempDir documents;
  pf::headless::Rig rig;
  game::Game game;
  std::map<std::string, TestStage*> stages;

 private:
  void walk(const std::function<void(const pf::DisplayObject&)>& f) {
    std::function<void(const pf::DisplayObject&)> visit = [&](const pf::DisplayObject& o) {
      f(o);
      for (const auto& c : o.children) visit(*c);
    };
    visit(*rig.p().display.find(rig.p().display.root()));
  }
};

}  // namespace testing_support
