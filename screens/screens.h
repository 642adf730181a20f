#pragma once
#include "app/game.h"

namespace screens {

// Registers "Menu", the three stage menus, "PauseScreen", "LevelComplete" and "position".
void registerScreens(game::Game& game);

}  // namespace screens
