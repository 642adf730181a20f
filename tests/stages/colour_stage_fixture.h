#pragma once
// A colour stage opened by name inside the whole game, with what its tests
// look at: its items by list position, times from its showing, drags, pause and
// resume, and a child who matches whatever can be matched until the stage ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/progress_files.h"
#include "tests/stages/stage_rig.h"

namespace testing_support {

constexpr const char* PopInSound = "sound/showshape.mp3";

class ColourStageTest : public ::testing::Test {
 protected:
  frame::StageFrame* openStage(const std::string& scene) {
    name = scene;
    opened = r.now();
    r.open(scene);
    s = r.stage(scene);
    return s;
  }
  // Virtual time since the stage was opened.
  void at(pf::Ms t) { r.rig.advance(opened + t - r.now()); }
  pf::Ms sinceOpened() { return r.now() - opened; }

  const frame::Item& piece(int i) { return s->pieces().at(std::size_t(i)); }
  const frame::Item& outline(int j) { return s->outlines().at(std::size_t(j)); }
  pf::DisplayObject* pieceObject(int i) { return r.object(piece(i).object); }
  pf::DisplayObject* outlineObject(int j) { return r.object(outline(j).object); }
  bool takesTouches(int i) { return pieceObject(i) && pieceObject(i)->onTouch; }
  frame::DriftSlots& slots() { return dynamic_cast<frame::DriftSlots&>(s->mover()); }
  int piecesMatched() {
    int n = 0;
    for (const auto& p : s->pieces()) n += p.matched;
    return n;
  }

  // The outline a piece fits, if one shows on the board.
  std::optional<int> outlineFor(int i) {
    for (int j = 0; j < int(s->outlines().size()); ++j) {
      auto* o = outlineObject(j);
      if (o && o->visible && !outline(j).id.empty() && outline(j).id == piece(i).id) return j;
    }
    return std::nullopt;
  }
  // Drags piece i onto outline j; returns the time of the match (or of the release).
  pf::Ms dragOnto(int i, int j) {
    pf::Point to = r.centre(outline(j).object);
    r.rig.press(r.centre(piece(i).object));
    r.rig.move(to);
    pf::Ms t = r.now();
    r.rig.release(to);
    return t;
  }
  // Matches piece i on whatever outline fits it; returns the time of the match.
  pf::Ms matchPiece(int i) {
    auto j = outlineFor(i);
    EXPECT_TRUE(j) << "piece " << i << " has an outline";
    return j ? dragOnto(i, *j) : r.now();
  }
  const std::vector<pf::Point>& freeCells() {
    return dynamic_cast<frame::FreeCellList&>(s->placement()).cells();
  }
  // Drags the piece somewhere no outline is and lets go.
  void wrongDrop(int i) { r.rig.drag(r.centre(piece(i).object), {1, 1}); }

  // Plays on like a child who drops every playable piece on a fitting outline,
  // until the stage has gone (and with it `s`); false if it is still there after `limit` ms.
  bool playToTheEnd(pf::Ms limit = 120000) {
    for (pf::Ms waited = 0; waited < limit; waited += 100) {
      if (r.p().scenes.currentName() != name) return true;
      lastMatched = piecesMatched();
      for (int i = 0; i < int(s->pieces().size()); ++i) {
        if (piece(i).matched || !takesTouches(i) || !pieceObject(i)->visible) continue;
        if (auto j = outlineFor(i)) {
          dragOnto(i, *j);
          break;
        }
      }
      r.rig.advance(100);
    }
    return r.p().scenes.currentName() != name;
  }

  void pause() { r.tapButton(name, "PAUSE"); }
  void resume() { r.tapButton("PauseScreen", "PLAY"); }

  std::string column(const std::string& columnName) {
    return querySql(r.docs.file("PobbletonDb.sqlite"), "SELECT " + columnName + " FROM LevelCompleted WHERE rowid=1");
  }
  void setColumn(const std::string& columnName, const std::string& value) {
    runSql(r.docs.file("PobbletonDb.sqlite"),
           "UPDATE LevelCompleted SET " + columnName + "='" + value + "' WHERE rowid=1");
  }
  std::vector<pf::Ms> popIns() {
    std::vector<pf::Ms> out;
    for (pf::Ms t : r.playTimes(game::channel::Pickup, PopInSound)) out.push_back(t - opened);
    return out;
  }

  StageRig r{17};
  frame::StageFrame* s = nullptr;
  std::string name;
  pf::Ms opened = 0;
  int lastMatched = 0;  // pieces matched when playToTheEnd last looked, before the stage went
};

}  // namespace testing_support
