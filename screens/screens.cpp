/*
 * Binds scene names to factories that each make a new screen. They hold the Game by reference, so
 * it has to outlive them.
 */
#include "screens/screens.h"

#include "screens/layout_preview.h"
#include "screens/level_complete.h"
#include "screens/main_menu.h"
#include "screens/pause_screen.h"
#include "screens/stage_menu.h"

namespace screens {

void registerScreens(game::Game& g) {
  pf::SceneManager& scenes = g.platform.scenes;
  scenes.add("Menu", [&g] { return std::make_unique<MainMenu>(g); });
  // The lambda copies world, because a factory may run after the loop has ended.
  for (int world = 1; world <= 3; ++world)
    scenes.add(StageMenu::sceneName(world), [&g, world] { return std::make_unique<StageMenu>(g, world); });
  scenes.add("PauseScreen", [&g] { return std::make_unique<PauseScreen>(g); });
  scenes.add("LevelComplete", [&g] { return std::make_unique<LevelComplete>(g); });
  scenes.add("position", [&g] { return std::make_unique<LayoutPreview>(g); });
}

}  // namespace screens
