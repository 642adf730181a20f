#pragma once
#include "app/game.h"

namespace stages {

// Registers the shape world's stages ("Stage31" ... "Stage40") with the scene manager.
void registerShapeStages(game::Game& game);

}  // namespace stages
