#pragma once
// The whole game (screens and all thirty stages) started on a platform, as the
// game's own main does it.
#include <memory>

#include "app/game.h"
#include "app/startup.h"
#include "screens/screens.h"
#include "stages/colour/colour_stages.h"
#include "stages/shape/shape_stages.h"
#include "stages/size/size_stages.h"

namespace pf::sdl::test {

inline std::unique_ptr<game::Game> startWholeGame(Platform& p) {
  auto game = std::make_unique<game::Game>(p);
  screens::registerScreens(*game);
  stages::registerColourStages(*game);
  stages::registerSizeStages(*game);
  stages::registerShapeStages(*game);
  game::startUp(*game);
  return game;
}

}  // namespace pf::sdl::test
