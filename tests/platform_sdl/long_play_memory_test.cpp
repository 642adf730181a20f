// Memory over a long play on the SDL backend: all thirty stages played to their
// end, ten times over, with every frame drawn. What a stage decoded must go with
// it, so the resident memory after each round stays near the first round's.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "opened_backend.h"
#include "stages/frame/stage_frame.h"
#include "whole_game.h"

namespace pf::sdl {
namespace {

long residentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// The game on a small window: enough pixels to draw everything, cheap to draw.
class SdlPlay {
 public:
  SdlPlay() : opened("long_play", 400, 280, [](Options& o) { o.resourceDir = POBBLETON_RESOURCE_DIR; }) {
    if (!opened.backend) return;
    game = test::startWholeGame(p());
    step(0);
  }
  ~SdlPlay() {
    opened.backend.reset();
    game.reset();
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  void step(Ms ms) { b().frame(ms); }

  // A child who drags the first piece that can go home onto its outline, until the stage is left.
  bool playToEnd(const std::string& scene) {
    p().scenes.gotoScene(scene);
    step(0);
    for (Ms played = 0; p().scenes.currentName() == scene; played += 100) {
      if (played > 600000) return false;
      if (!matchOne(scene)) step(100);
    }
    return true;
  }

  test::OpenedBackend opened;
  std::unique_ptr<game::Game> game;

 private:
  frame::StageFrame* stage(const std::string& scene) { return dynamic_cast<frame::StageFrame*>(p().scenes.find(scene)); }
  bool matchOne(const std::string& scene) {
    frame::StageFrame* s = stage(scene);
    if (!s || s->dragLocked()) return false;
    const auto& pieces = s->pieces();
    const auto& outlines = s->outlines();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      DisplayObject* piece = p().display.find(pieces[i].object);
      if (!piece || !piece->visible || !piece->onTouch || pieces[i].matched) continue;
      auto hits = p().display.hitTest({piece->x, piece->y});
      if (hits.empty() || hits.front() != piece->id) continue;
      for (const auto& outline : outlines) {
        DisplayObject* o = p().display.find(outline.object);
        if (!o || !o->visible || outline.id != pieces[i].id) continue;
        Point from{piece->x, piece->y}, to{o->x, o->y};
        p().injectTouch(TouchPhase::Began, from, 0);
        for (int k = 1; k <= 4; ++k) {
          step(33);
          float f = float(k) / 4;
          p().injectTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, 0);
        }
        p().injectTouch(TouchPhase::Ended, to, 0);
        for (int k = 0; k < 6; ++k) step(100);  // the match's decision
        return true;
      }
    }
    return false;
  }
};

std::vector<std::string> allStages() {
  std::vector<std::string> out;
  for (int n = 11; n <= 40; ++n) out.push_back("Stage" + std::to_string(n));
  return out;
}

TEST(LongPlayMemory, TenRoundsOfAllThirtyStagesStayWithinATenthOfTheFirst) {
  SdlPlay play;
  ASSERT_TRUE(play.opened.backend) << SDL_GetError();
  auto playRound = [&] {
    for (const std::string& scene : allStages()) ASSERT_TRUE(play.playToEnd(scene)) << scene << " never ended";
    play.p().scenes.gotoScene("Menu");
    for (int k = 0; k < 10; ++k) play.step(100);
  };
  // A first round fills the caches to their bounds; the rounds compared come after it.
  playRound();
  std::vector<long> rounds;
  for (int round = 0; round < 10; ++round) {
    playRound();
    rounds.push_back(residentKb());
    std::printf("round %d: resident %ld kB\n", round + 1, rounds.back());
  }
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed memory in its quarantine, so resident memory says
  // nothing of the game here; the rounds still run, for its leak and bounds checks.
  GTEST_SKIP() << "resident memory is not the game's under AddressSanitizer";
#endif
  for (std::size_t r = 1; r < rounds.size(); ++r)
    EXPECT_LE(double(rounds[r]), double(rounds[0]) * 1.10) << "round " << r + 1;
}

}  // namespace
}  // namespace pf::sdl
