#pragma once
#include "app/game.h"

namespace stages {

// Registers the size world's stages ("Stage21" ... "Stage30") with the scene manager.
void registerSizeStages(game::Game& game);

}  // namespace stages
