#pragma once
// A size stage opened by name inside the whole game, watched at the moment it is
// left (its last fill and its items as they stand before the clean-up), with
// what the size world's tests look at: drift edges, stacking depth, fills, taps,
// and a child who drops every piece wrongly once before placing what fits.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "stages/size/size_scripts.h"
#include "stages/size/stage29.h"
#include "tests/stages/colour_stage_fixture.h"

namespace testing_support {

// A size stage that lets a test look at it as it is left, before its clean-up.
template <class Base>
class WatchedStage : public Base {
 public:
  using Watcher = std::function<void(frame::StageFrame&)>;
  template <class... Args>
  explicit WatchedStage(std::shared_ptr<Watcher> watcher, Args&&... args)
      : Base(std::forward<Args>(args)...), watcher_(std::move(watcher)) {}
  void onWillHide() override {
    if (*watcher_) (*watcher_)(*this);
    Base::onWillHide();
  }

 private:
  std::shared_ptr<Watcher> watcher_;
};

class SizeStageTest : public ColourStageTest {
 protected:
  using Watcher = WatchedStage<frame::StageFrame>::Watcher;

  // Opens "Stage<number>" on a seeded draw; `onLeave` sees the stage as it is left.
  frame::StageFrame* openSize(int number, std::uint64_t seed, Watcher onLeave = {}) {
    *watcher_ = std::move(onLeave);
    const std::string scene = "Stage" + std::to_string(number);
    auto watcher = watcher_;
    game::Game& game = *r.game;
    if (number == 29) {
      r.p().scenes.add(scene,
                       [watcher, &game] { return std::make_unique<WatchedStage<stages::Stage29>>(watcher, game); });
    } else {
      static constexpr frame::StageScript (*scripts[])() = {
          stages::stage21Script, stages::stage22Script, stages::stage23Script,
          stages::stage24Script, stages::stage25Script, stages::stage26Script,
          stages::stage27Script, stages::stage28Script, nullptr,
          stages::stage30Script};
      frame::StageScript script = scripts[number - 21]();
      r.p().scenes.add(scene, [watcher, &game, script] {
        return std::make_unique<WatchedStage<frame::StageFrame>>(watcher, game, script);
      });
    }
    r.p().random.seed(seed);
    return openStage(scene);
  }

  bool onStage() { return r.p().scenes.currentName() == name; }
  bool outlinesMove() const { return s->params().drift == frame::DriftVariant::VerticalOutlines; }
  // What slot holders name: outlines in the moving-outline stage, else pieces.
  pf::DisplayObject* driven(int index) { return outlinesMove() ? outlineObject(index) : pieceObject(index); }
  // The far edge of a drifting item (right, or bottom for moving outlines) and where it is on that axis.
  float farEdgeOf(const pf::DisplayObject& o) const {
    return outlinesMove() ? r.H() - o.height / 2 : r.W() - o.width / 2;
  }
  float along(const pf::DisplayObject& o) const { return outlinesMove() ? o.y : o.x; }
  float farEdge(int piece) { return r.W() - pieceObject(piece)->width / 2; }

  // The piece takes touches and lies on top of everything that does where it is.
  bool pressable(int i) {
    auto* o = pieceObject(i);
    if (!o || !o->visible || !o->onTouch || piece(i).matched) return false;
    auto hits = r.p().display.hitTest({o->x, o->y});
    return !hits.empty() && hits.front() == o->id;
  }
  // A tap on piece i, which must lie on top: a wrong drop.
  void tap(int i) {
    EXPECT_TRUE(pressable(i)) << "piece " << i << " can be pressed";
    r.rig.tap(r.centre(piece(i).object));
  }
  // Moves piece i, which must lie on top, straight onto outline j's centre and
  // lets go; true when it matched (on j or on an outline earlier in the list).
  bool place(int i, int j) {
    EXPECT_TRUE(pressable(i)) << "piece " << i << " can be pressed";
    dragOnto(i, j);
    return piece(i).matched;
  }
  // Places piece i on outline j and lets the match's zoom and decision run.
  void placeAndSettle(int i, int j) {
    EXPECT_TRUE(place(i, j)) << "piece " << i << " on outline " << j;
    EXPECT_TRUE(outline(j).matched) << "outline " << j;
    r.rig.advance(frame::timing::MatchWait + frame::timing::Zoom);
  }
  // Places piece i on outline j, a match whose row builds the next wave, and lets
  // it run: the wave comes, and the outline's cell comes back after the wave has
  // taken its cells, leaving `freeAfter` free.
  void placeBuilding(int i, int j, std::size_t freeAfter) {
    const int built = s->wavesBuilt();
    const pf::Point cell = r.centre(outline(j).object);
    placeAndSettle(i, j);
    ASSERT_EQ(s->wavesBuilt(), built + 1);
    EXPECT_EQ(freeCells().size(), freeAfter);
    EXPECT_EQ(freeCells().back().x, cell.x) << "the cell comes back last";
    EXPECT_EQ(freeCells().back().y, cell.y);
    for (const auto* list : {&s->pieces(), &s->outlines()})
      for (const auto& item : *list) {
        if (item.wave != built) continue;
        EXPECT_FALSE(item.startCell.x == cell.x && item.startCell.y == cell.y) << "the new wave is not on it";
      }
  }
  bool peeking() { return r.p().display.alive(s->peekAnimal()); }
  // Piece i moves within the next 10 ms.
  bool moving(int i) {
    pf::Point before = r.centre(piece(i).object);
    r.rig.advance(10);
    pf::Point after = r.centre(piece(i).object);
    return after.x != before.x || after.y != before.y;
  }

  // Position in the stage group, bottom first; -1 when not in it.
  int depth(pf::ObjectId id) {
    const auto& children = r.object(s->stageGroup())->children;
    for (int k = 0; k < int(children.size()); ++k)
      if (children[std::size_t(k)]->id == id) return k;
    return -1;
  }
  // Every fill the stage has laid (still in its stage group).
  std::vector<pf::DisplayObject*> fills() {
    std::vector<pf::DisplayObject*> out;
    for (const auto& o : r.object(s->stageGroup())->children)
      if (std::abs(o->width - (r.W() + r.W() / 1.5f)) < 0.01f) out.push_back(o.get());
    return out;
  }
  std::vector<int> holders() {
    std::vector<int> out;
    for (int k = 1; k <= s->params().slots; ++k) out.push_back(slots().holder(k).value_or(-1));
    return out;
  }

  struct PlayHooks {
    std::function<void()> everyStep = {};
    std::function<void(int piece)> matched = {};  // right after the match
    pf::Ms restAfterMatch = 0;                    // the child waits this long before touching again
  };
  // Plays like a child who first drops every piece wrongly once (a tap), lets it
  // drift again, and then places whatever fits, looking every `step` ms; true
  // once the stage is left.
  bool playWithWrongDrops(const PlayHooks& hooks, pf::Ms step = 10, pf::Ms limit = 300000) {
    std::map<int, pf::Ms> tapped;
    pf::Ms resting = 0;
    for (pf::Ms until = r.now() + limit; onStage() && r.now() < until;) {
      for (int i = 0; i < int(s->pieces().size()) && !s->dragLocked() && r.now() >= resting; ++i) {
        if (!pressable(i)) continue;
        if (tapped.emplace(i, r.now()).second) {
          r.rig.tap(r.centre(piece(i).object));
          break;
        }
        if (r.now() < tapped[i] + frame::timing::ReDrift) continue;
        if (auto j = outlineFor(i)) {
          r.rig.drag(r.centre(piece(i).object), r.centre(outline(*j).object));
          if (!piece(i).matched) continue;
          if (hooks.matched) hooks.matched(i);
          resting = r.now() + hooks.restAfterMatch;
          break;
        }
      }
      r.rig.advance(step);
      if (onStage() && hooks.everyStep) hooks.everyStep();
    }
    return !onStage();
  }

 private:
  std::shared_ptr<Watcher> watcher_ = std::make_shared<Watcher>();
};

}  // namespace testing_support
