/*
 * Registers Stage21 to Stage30: nine from their script functions alone, and Stage29 through its
 * own class, which overrides standingPoint.
 */
#include "stages/size/size_stages.h"

#include "stages/size/size_scripts.h"
#include "stages/size/stage29.h"

namespace stages {

void registerSizeStages(game::Game& game) {
  frame::addScriptStages(game, {stage21Script, stage22Script, stage23Script, stage24Script, stage25Script,
                                stage26Script, stage27Script, stage28Script, stage30Script});
  // The factory keeps a reference to game, so game must outlive it.
  game.platform.scenes.add("Stage29", [&game] { return std::make_unique<Stage29>(game); });
}

}  // namespace stages
