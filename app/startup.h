#pragma once
#include "app/game.h"

namespace game {

// Runs once at launch, after the scenes are registered: content area, shared values,
// shared sounds, the animal list, the progress database, then the main menu.
void startUp(Game& game);

}  // namespace game
