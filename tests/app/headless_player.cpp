// A child playing the whole game headless, fast, on a given documents directory:
// from its start-up it opens the first stage of worlds 1 and 2 (from Stage11, or
// from the stage given) not yet completed,
// drops every piece on its outline until "LevelComplete", and says so on stdout
// ("completed 14") once the game has taken the stage's completion (written, or
// kept until the file takes it), among the game's own console lines; it ends as
// the game ends. The kill test runs it to have the game's own progress writes
// happen, and kills it meanwhile.
//   pobbleton_headless_player <documents dir> <stages to complete> <seed> [<first stage>]
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/progress_store.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "screens/screens.h"
#include "stages/colour/colour_stages.h"
#include "stages/frame/stage_frame.h"
#include "stages/shape/shape_stages.h"
#include "stages/size/size_stages.h"

namespace {

// Drags the first piece that can go home onto its outline; false when none can now.
bool matchOne(pf::headless::Rig& rig, frame::StageFrame& stage) {
  pf::Display& d = rig.p().display;
  if (stage.dragLocked()) return false;
  for (const frame::Item& piece : stage.pieces()) {
    const pf::DisplayObject* p = d.find(piece.object);
    if (piece.matched || !p || !p->visible || !p->onTouch) continue;
    auto hits = d.hitTest({p->x, p->y});
    if (hits.empty() || hits.front() != piece.object) continue;
    for (const frame::Item& outline : stage.outlines()) {
      const pf::DisplayObject* o = d.find(outline.object);
      if (!o || !o->visible || outline.matched || outline.id != piece.id) continue;
      rig.drag({p->x, p->y}, {o->x, o->y}, 4);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <documents dir> <stages to complete> <seed> [<first stage>]\n", argv[0]);
    return 2;
  }
  // The stages it plays are those of worlds 1 and 2, whose row it reads: Level11 to Level30.
  int first = 11;
  if (argc > 4) {
    const char* end = argv[4] + std::strlen(argv[4]);
    auto parsed = std::from_chars(argv[4], end, first);
    if (parsed.ec != std::errc() || parsed.ptr != end || first < 11 || first > 30) {
      std::fprintf(stderr, "%s: the first stage is one of 11 to 30, not \"%s\"\n", argv[0], argv[4]);
      return 2;
    }
  }
  int wanted = std::atoi(argv[2]);
  pf::headless::Rig rig(POBBLETON_RESOURCE_DIR, argv[1], std::strtoull(argv[3], nullptr, 10));
  rig.p().console.setEcho(true);  // the game's own lines too, as the real program says them
  game::Game g(rig.p());
  screens::registerScreens(g);
  stages::registerColourStages(g);
  stages::registerSizeStages(g);
  stages::registerShapeStages(g);
  game::startUp(g);
  rig.advance(0);
  std::printf("started\n");
  std::fflush(stdout);

  // Each stage of worlds 1 and 2 from `first` not yet completed, until `wanted` are.
  auto play = [&]() -> int {
    for (int stage = first, done = 0; stage <= 30 && done < wanted; ++stage) {
      // A row the file does not give now (another copy writing, say) shows nothing
      // completed, as the menus would show it.
      game::ProgressRow row = g.db->readRow();
      if (!row.empty() && row[std::size_t(stage - 11)].completed()) continue;
      std::string scene = "Stage" + std::to_string(stage);
      rig.p().scenes.gotoScene(scene);
      rig.advance(0);
      const pf::Ms opened = rig.p().scheduler.now();
      while (rig.p().scenes.currentName() == scene) {
        auto* s = dynamic_cast<frame::StageFrame*>(rig.p().scenes.find(scene));
        if (!s || rig.p().scheduler.now() - opened > 20 * 60 * 1000) return 4;
        if (!matchOne(rig, *s)) rig.advance(100);
      }
      if (rig.p().scenes.currentName() != "LevelComplete") return 5;
      std::printf("completed %d\n", stage);
      std::fflush(stdout);
      ++done;
    }
    return 0;
  };
  const int status = g.db ? play() : 3;
  // As the game ends: a completion the file did not take yet gets its last chance.
  game::shutDown(g);
  return status;
}
