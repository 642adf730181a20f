#pragma once
#include "app/game.h"

namespace game {

// Runs once at launch, after the scenes are registered: content area, shared values,
// shared sounds, the animal list, the progress database, then the main menu.
void startUp(Game& game);
// Runs once as the game ends, while the platform still stands: what the progress
// file could not take yet gets its last chance.
void shutDown(Game& game);

}  // namespace game
