#pragma once
// A random but legal child on any stage of any world: waits, taps, drops on
// nothing and on outlines of another size, shape or colour, pauses and resumes
// through the real PAUSE and PLAY buttons, right drops and grabs during the drag
// lock, in an order drawn from its seed. Every touch is one a child could make.
// It keeps the last things it did, to say how a failing play got where it is.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/stages/stage_child.h"

namespace testing_support {

class RandomChild {
 public:
  RandomChild(StageRig& r, const std::string& scene, std::uint64_t seed)
      : r_(r), child_(r, scene), scene_(scene), dice_(seed) {}

  bool onStage() { return child_.onStage(); }
  frame::StageFrame& stage() { return child_.stage(); }

  void step() {
    ++steps_;
    switch (roll(12)) {
      case 0: case 1: wait(1 + roll(700)); break;
      case 2: tap(); break;
      case 3: dropOnNothingInParticular(); break;
      case 4: case 5: wrongOutlineDrop(); break;
      case 6: pauseAndResume(); break;
      default:
        if (rightDrop() && roll(2) == 0) grabDuringTheLock();
    }
    r_.rig.advance(1 + roll(100));
  }
  int steps() const { return steps_; }

  // Once the last wave is in and its intro and timed placements have ended, every
  // piece still in play must have an outline to go to.
  void expectNoPieceStranded() {
    frame::StageFrame& s = stage();
    if (s.wavesBuilt() < s.wavesScripted()) return;
    if (s.clock().live(frame::Track::Intro) > 0 || s.clock().live(frame::Track::StageTimer) > 0) return;
    for (int i = 0; i < int(s.pieces().size()); ++i) {
      auto* o = child_.piece(i);
      if (o && o->visible && !s.pieces()[std::size_t(i)].matched) {
        EXPECT_TRUE(home(i)) << scene_ << ": piece " << i << " (" << s.pieces()[std::size_t(i)].id
                             << ") has no outline left\n" << log();
      }
    }
  }

  // Step count, stage time and the last actions, oldest first.
  std::string log() const {
    std::string out = "after " + std::to_string(steps_) + " steps; last actions:";
    for (const auto& line : log_) out += "\n  " + line;
    return out;
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice_); }
  void note(const std::string& what) {
    log_.push_back("step " + std::to_string(steps_) + " t=" + std::to_string(r_.now()) + " " + what);
    if (log_.size() > 16) log_.pop_front();
  }
  const frame::Item& pieceItem(int i) { return stage().pieces()[std::size_t(i)]; }
  const frame::Item& outlineItem(int j) { return stage().outlines()[std::size_t(j)]; }
  std::string pieceName(int i) { return "piece " + std::to_string(i) + " (" + pieceItem(i).id + ")"; }
  std::string outlineName(int j) { return "outline " + std::to_string(j) + " (" + outlineItem(j).id + ")"; }

  pf::Point anywhere() { return {float(roll(int(r_.W()) + 1)), float(roll(int(r_.H()) + 1))}; }
  pf::Point centreOfPiece(int i) { return {child_.piece(i)->x, child_.piece(i)->y}; }
  pf::Point centreOfOutline(int j) { return {child_.outline(j)->x, child_.outline(j)->y}; }
  template <class T>
  std::optional<T> pick(const std::vector<T>& from) {
    if (from.empty()) return std::nullopt;
    return from[std::size_t(roll(int(from.size())))];
  }

  // An outline still free to take a piece: shown and not yet matched.
  bool open(int j) {
    auto* o = child_.outline(j);
    return o && o->visible && !outlineItem(j).matched && !outlineItem(j).id.empty();
  }
  std::optional<int> home(int i) {
    for (int j = 0; j < int(stage().outlines().size()); ++j)
      if (open(j) && outlineItem(j).id == pieceItem(i).id) return j;
    return std::nullopt;
  }
  std::optional<int> anyPressable(bool needsHome = false) {
    std::vector<int> candidates;
    for (int i = 0; i < int(stage().pieces().size()); ++i)
      if (child_.pressable(i) && (!needsHome || home(i))) candidates.push_back(i);
    return pick(candidates);
  }

  void wait(int ms) {
    note("waits " + std::to_string(ms) + " ms");
    r_.rig.advance(ms);
  }
  void tap() {
    if (auto i = anyPressable()) {
      note("taps " + pieceName(*i));
      r_.rig.tap(centreOfPiece(*i));
    }
  }
  void dropOnNothingInParticular() {
    if (auto i = anyPressable()) {
      pf::Point to = anywhere();
      note("drags " + pieceName(*i) + " to " + std::to_string(int(to.x)) + "," + std::to_string(int(to.y)));
      r_.rig.drag(centreOfPiece(*i), to);
    }
  }
  // Onto an outline of the piece's size or shape in another colour, of its colour
  // in another size or shape, or of anything else, whichever the stage shows.
  void wrongOutlineDrop() {
    auto i = anyPressable();
    if (!i) return;
    const frame::Item& p = pieceItem(*i);
    std::vector<int> sameForm, sameColour, other;
    for (int j = 0; j < int(stage().outlines().size()); ++j) {
      if (!open(j) || outlineItem(j).id == p.id) continue;
      (outlineItem(j).form == p.form && !p.form.empty() ? sameForm
       : outlineItem(j).colour == p.colour              ? sameColour
                                                        : other)
          .push_back(j);
    }
    std::vector<std::vector<int>> kinds;
    for (auto* k : {&sameForm, &sameColour, &other})
      if (!k->empty()) kinds.push_back(*k);
    if (kinds.empty()) return;
    int j = *pick(kinds[std::size_t(roll(int(kinds.size())))]);
    note("drops " + pieceName(*i) + " on " + outlineName(j));
    r_.rig.drag(centreOfPiece(*i), centreOfOutline(j));
  }
  bool rightDrop() {
    auto i = anyPressable(true);
    if (!i) return false;
    int j = *home(*i);
    note("drops " + pieceName(*i) + " on " + outlineName(j));
    r_.rig.drag(centreOfPiece(*i), centreOfOutline(j));
    return pieceItem(*i).matched;
  }
  // Presses another piece while the match holds the lock, keeps the finger down
  // a while, then drags it home if it has one by then (or anywhere) and lets go.
  void grabDuringTheLock() {
    auto i = anyPressable();
    if (!i) return;
    int held = roll(900);
    note("holds " + pieceName(*i) + " for " + std::to_string(held) + " ms during the lock");
    r_.rig.press(centreOfPiece(*i));
    r_.rig.advance(held);
    if (!onStage()) return r_.rig.release(anywhere());
    auto j = home(*i);
    pf::Point to = j ? centreOfOutline(*j) : anywhere();
    r_.rig.move(to);
    r_.rig.release(to);
  }
  // The pause button when it lies on top; PLAY once the overlay has come.
  void pauseAndResume() {
    pf::ObjectId button = r_.button(scene_, "PAUSE");
    pf::Point at = r_.p().display.worldCenter(button);
    auto hits = r_.p().display.hitTest(at);
    if (hits.empty() || hits.front() != button) {  // whatever lies over it takes the tap
      note("taps the pause button under a piece");
      return r_.rig.tap(at);
    }
    int paused = roll(3000);
    note("pauses for " + std::to_string(paused) + " ms");
    r_.rig.tap(at);
    r_.rig.advance(0);
    ASSERT_FALSE(r_.p().buttons.enabled(button)) << "the released button pauses the stage";
    r_.rig.advance(paused);
    ASSERT_EQ(r_.p().scenes.overlayName(), "PauseScreen");
    r_.tapButton("PauseScreen", "PLAY");
    EXPECT_TRUE(r_.p().buttons.enabled(button)) << "PLAY resumes the stage";
  }

  StageRig& r_;
  StageChild child_;
  std::string scene_;
  std::mt19937_64 dice_;
  int steps_ = 0;
  std::deque<std::string> log_;
};

}  // namespace testing_support
