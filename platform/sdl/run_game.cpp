#include "run_game.h"

#include <chrono>
#include <cstring>

#include "backend.h"

namespace pf::sdl {

int runGame(int argc, char** argv, const std::function<void(Platform&)>& startUp) {
  Options options;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--window") == 0) options.fullScreen = false;
  options.seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  auto backend = Backend::open(options);
  if (!backend) return 1;
  if (startUp) startUp(backend->platform());
  return backend->run();
}

}  // namespace pf::sdl
