/*
 * Hands the frame ten script functions, uncalled; each is run once at registration and its script
 * serves every showing.
 */
#include "stages/shape/shape_stages.h"

#include "stages/frame/stage_frame.h"
#include "stages/shape/shape_scripts.h"

namespace stages {

void registerShapeStages(game::Game& game) {
  frame::addScriptStages(game, {stage31Script, stage32Script, stage33Script, stage34Script, stage35Script,
                                stage36Script, stage37Script, stage38Script, stage39Script, stage40Script});
}

}  // namespace stages
