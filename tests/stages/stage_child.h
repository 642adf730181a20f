#pragma once
// A child who knows the game: waits until a piece can go home, presses it where it
// lies on top, and drags it onto the outline of its colour.
#include <functional>
#include <optional>
#include <string>

#include "tests/stages/stage_rig.h"

namespace testing_support {

class StageChild {
 public:
  StageChild(StageRig& r, std::string scene) : r_(r), scene_(std::move(scene)) {}

  bool onStage() { return r_.p().scenes.currentName() == scene_; }
  frame::StageFrame& stage() { return *r_.stage(scene_); }
  pf::DisplayObject* piece(int i) { return r_.object(stage().pieces()[std::size_t(i)].object); }
  pf::DisplayObject* outline(int j) { return r_.object(stage().outlines()[std::size_t(j)].object); }

  // The piece or outline of a draw letter, as the stage's wave script names them.
  int pieceOf(char letter) { return indexOf(stage().pieces(), letter); }
  int outlineOf(char letter) { return indexOf(stage().outlines(), letter); }
  // Drags piece X onto outline X; true when it matched.
  bool bring(char letter) {
    int i = pieceOf(letter), j = outlineOf(letter);
    return i >= 0 && j >= 0 && drag(i, j) && stage().pieces()[std::size_t(i)].matched;
  }

  // The visible outline the piece can go to, if one shows now.
  std::optional<int> home(int i) {
    const auto& outlines = stage().outlines();
    for (int j = 0; j < int(outlines.size()); ++j) {
      auto* o = r_.object(outlines[std::size_t(j)].object);
      if (o && o->visible && outlines[std::size_t(j)].id == stage().pieces()[std::size_t(i)].id) return j;
    }
    return std::nullopt;
  }
  // The piece takes touches and lies on top of everything that does where it is.
  bool pressable(int i) {
    auto* o = piece(i);
    if (!o || !o->visible || !o->onTouch || stage().pieces()[std::size_t(i)].matched) return false;
    auto hits = r_.p().display.hitTest({o->x, o->y});
    return !hits.empty() && hits.front() == o->id;
  }
  // Drags piece i onto outline j; false when the piece could not be pressed.
  bool drag(int i, int j) {
    if (!pressable(i)) return false;
    r_.rig.drag(r_.centre(stage().pieces()[std::size_t(i)].object), r_.centre(stage().outlines()[std::size_t(j)].object));
    return true;
  }
  // The first piece that can go home now and be pressed, dragged there.
  bool matchOne() {
    if (stage().dragLocked()) return false;
    for (int i = 0; i < int(stage().pieces().size()); ++i)
      if (auto j = home(i); j && pressable(i)) return drag(i, *j) && stage().pieces()[std::size_t(i)].matched;
    return false;
  }
  // Plays until the stage is left or the time runs out; afterMatch runs once each
  // match's decision has passed while the stage is still shown.
  int playToEnd(const std::function<void(int matches)>& afterMatch = {}, pf::Ms limit = 300000) {
    int matches = 0;
    pf::Ms until = r_.now() + limit;
    while (onStage() && r_.now() < until) {
      if (matchOne()) {
        ++matches;
        r_.rig.advance(600);
        if (afterMatch && onStage()) afterMatch(matches);
      } else {
        r_.rig.advance(100);
      }
    }
    return matches;
  }

 private:
  static int indexOf(const std::vector<frame::Item>& items, char letter) {
    for (int k = int(items.size()) - 1; k >= 0; --k)
      if (items[std::size_t(k)].letter == letter) return k;
    return -1;
  }

  StageRig& r_;
  std::string scene_;
};

}  // namespace testing_support

namespace testing_support {

// A stage opened by name whose items the test names by their draw letters.
class LetteredStageTest : public ::testing::Test {
 protected:
  LetteredStageTest(std::string scene, std::uint64_t seed) : r(seed), child(r, scene), scene_(std::move(scene)) {}

  void openAndWait(pf::Ms ms) {
    r.open(scene_);
    r.rig.advance(ms);
  }
  frame::StageFrame& s() { return *r.stage(scene_); }
  frame::DriftSlots& slots() { return dynamic_cast<frame::DriftSlots&>(s().mover()); }
  const frame::Item& pieceItem(char letter) { return s().pieces().at(std::size_t(child.pieceOf(letter))); }
  const frame::Item& outlineItem(char letter) { return s().outlines().at(std::size_t(child.outlineOf(letter))); }
  pf::DisplayObject* pieceObject(char letter) { return r.object(pieceItem(letter).object); }
  pf::DisplayObject* outlineObject(char letter) { return r.object(outlineItem(letter).object); }
  // Matches disc X onto its outline and lets the decision run.
  void match(char letter) {
    ASSERT_TRUE(child.bring(letter)) << "disc " << letter;
    r.rig.advance(600);
  }
  // A tap on disc X: a wrong drop.
  void tap(char letter) { r.rig.tap(r.centre(pieceItem(letter).object)); }
  void pause() { r.tapButton(scene_, "PAUSE"); }
  void resume() { r.tapButton("PauseScreen", "PLAY"); }
  float farEdge(char letter) { return r.W() - pieceObject(letter)->width / 2; }

  StageRig r;
  StageChild child;

 private:
  std::string scene_;
};

}  // namespace testing_support
