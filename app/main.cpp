// The game on the desktop (and wherever SDL runs).
#include <memory>

#include "app/game.h"
#include "app/startup.h"
#include "platform/sdl/run_game.h"
#include "screens/screens.h"
#include "stages/colour/colour_stages.h"
#include "stages/shape/shape_stages.h"
#include "stages/size/size_stages.h"

int main(int argc, char** argv) {
  // Lives outside runGame because both callbacks capture it by reference; it stays null until the
  // first one creates the game.
  std::unique_ptr<game::Game> pobbleton;
  return pf::sdl::runGame(
      argc, argv,
      [&pobbleton](pf::Platform& platform) {
        pobbleton = std::make_unique<game::Game>(platform);
        // All scenes are registered before startUp, which ends by going to "Menu".
        screens::registerScreens(*pobbleton);
        stages::registerColourStages(*pobbleton);
        stages::registerSizeStages(*pobbleton);
        stages::registerShapeStages(*pobbleton);
        game::startUp(*pobbleton);
      },
      [&pobbleton](pf::Platform&) {
        // Null when the first callback never got as far as creating the game.
        if (pobbleton) game::shutDown(*pobbleton);
      });
}
