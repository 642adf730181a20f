#pragma once
#include "app/game.h"

namespace stages {

// Registers the colour world's stages ("Stage11", ...) with the scene manager.
void registerColourStages(game::Game& game);

}  // namespace stages
