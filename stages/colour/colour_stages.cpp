#include "stages/colour/colour_stages.h"

#include "stages/colour/stage11.h"

namespace stages {

void registerColourStages(game::Game& game) {
  game.platform.scenes.add("Stage11", [&game] { return std::make_unique<Stage11>(game); });
}

}  // namespace stages
