// The game on the desktop (and wherever SDL runs).
#include <memory>

#include "app/game.h"
#include "app/startup.h"
#include "platform/sdl/run_game.h"
#include "screens/screens.h"

int main(int argc, char** argv) {
  std::unique_ptr<game::Game> pobbleton;
  return pf::sdl::runGame(argc, argv, [&pobbleton](pf::Platform& platform) {
    pobbleton = std::make_unique<game::Game>(platform);
    screens::registerScreens(*pobbleton);
    // The stages register here: stages::registerColourStages(*pobbleton) and the other worlds.
    game::startUp(*pobbleton);
  });
}
