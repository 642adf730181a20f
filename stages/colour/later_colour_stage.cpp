/*
 * Gives the settings that the scripts of Stage12 to Stage17 start from; each then overwrites
 * fields on its own copy, so a change here reaches those that leave the field alone.
 */
#include "stages/colour/colour_scripts.h"

namespace stages {

frame::StageParams laterColourStage(const char* sceneName, const char* levelCode) {
  frame::StageParams p;
  p.sceneName = sceneName;
  p.levelCode = levelCode;
  p.buildOrder = frame::BuildOrder::BackgroundInStageGroup;
  p.waveCounterBase = 0;
  p.dragLock = false;
  p.raisePauseButtonOnMatch = false;
  p.fill = frame::Fill::Replacing;
  p.defaultBranch = {frame::Step::CellBack};
  return p;
}

}  // namespace stages
