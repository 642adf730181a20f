// The game's start-up and end on the desktop backend, as the real program runs
// them, with Stage11 completed as soon as the start-up is over (as the stage's own
// completion does it, so a file another program holds keeps it back); then the
// loop runs on the main menu until the process is ended. The display loss test
// ends it by taking its display away.
//   pobbleton_desktop_completer [--window]
#include <memory>

#include "app/game.h"
#include "app/progress_store.h"
#include "app/startup.h"
#include "platform/sdl/run_game.h"
#include "screens/screens.h"

namespace {

struct Completer {
  std::unique_ptr<game::Game> game;

  void start(pf::Platform& platform) {
    game = std::make_unique<game::Game>(platform);
    screens::registerScreens(*game);  // no stage is opened
    game::startUp(*game);
    if (game->db) game->db->markCompleted("1");
  }
  void end() {
    if (game) game::shutDown(*game);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Completer completer;
  return pf::sdl::runGame(
      argc, argv, [&completer](pf::Platform& p) { completer.start(p); }, [&completer](pf::Platform&) { completer.end(); });
}
