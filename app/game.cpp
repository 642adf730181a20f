/*
 * Defines Game's constructor and destructor where ProgressStore is a complete type.
 */
#include "app/game.h"

#include "app/progress_store.h"

namespace game {

Game::Game(pf::Platform& p) : platform(p) {}
Game::~Game() = default;

}  // namespace game
