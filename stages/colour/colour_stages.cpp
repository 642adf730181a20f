/*
 * Makes the colour stages known to the scene manager, Stage11 through its own class and the other
 * nine as scripts; Stage11's factory refers to game, which must outlive it.
 */
#include "stages/colour/colour_stages.h"

#include "stages/colour/colour_scripts.h"
#include "stages/colour/stage11.h"

namespace stages {

void registerColourStages(game::Game& game) {
  game.platform.scenes.add("Stage11", [&game] { return std::make_unique<Stage11>(game); });
  frame::addScriptStages(game, {stage12Script, stage13Script, stage14Script, stage15Script, stage16Script,
                                stage17Script, stage18Script, stage19Script, stage20Script});
}

}  // namespace stages
