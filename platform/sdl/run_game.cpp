#include "run_game.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "display_loss.h"

namespace pf::sdl {

namespace {

// How long the game's end waits for a decode still running, after the game has
// kept what it keeps (a progress file found locked is waited for longer), so
// closing the window or SIGTERM ends the game whatever a worker is doing.
constexpr std::chrono::milliseconds kMostWaitAtTheEnd{500};

// POBBLETON_PRESENTED_FILE names a file that is written once the first frame has
// reached the window, so a start-up can be timed from outside the process.
void tellFirstPresent() {
  const char* path = std::getenv("POBBLETON_PRESENTED_FILE");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}

}  // namespace

int runGame(int argc, char** argv, const std::function<void(Platform&)>& startUp,
            const std::function<void(Platform&)>& shutDown) {
  Options options;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--window") == 0) options.fullScreen = false;
  options.seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  auto backend = Backend::open(options);
  if (!backend) return 1;
  if (startUp) startUp(backend->platform());
  auto end = [&] {
    if (shutDown) shutDown(backend->platform());
  };
  {
    DisplayLossHook endingAnyway(backend->window(), end);
    bool told = false;
    backend->runFrames(-1, [&] {
      if (!told && !backend->lastChange().none()) {
        told = true;
        tellFirstPresent();
      }
      return false;
    });
  }
  end();
  if (!backend->finishWork(kMostWaitAtTheEnd)) {
    // The game has kept what it keeps; tearing down would wait on the worker.
    backend->platform().console.print("A sound is still decoding: the game ends without waiting for it");
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace pf::sdl
