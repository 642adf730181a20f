/*
 * Builds the parts that size stages share: a stage takes the StageParams from sizeStage,
 * overwrites the fields in which it differs, and passes them with its waves and rows to
 * sizeScript, which adds the SizedShapes look for its shape word.
 */
#include "stages/size/size_scripts.h"

namespace stages {

using namespace frame;

StageParams sizeStage(const char* sceneName, const char* levelCode) {
  StageParams p;
  p.sceneName = sceneName;
  p.levelCode = levelCode;
  p.slots = 4;
  p.colourPool = {"blue", "red", "green", "yellow"};
  p.colourRule = ColourRule::Scripted;
  // A stage that needs other steps replaces the whole list, as Stage21 does to leave out CellBack.
  p.defaultBranch = {Step::FillHidden, Step::DragLockOff, Step::CellBack};
  return p;
}

StageScript sizeScript(StageParams params, const char* shape, std::vector<Wave> waves, std::vector<AdvanceRow> rows) {
  return StageScript{.params = std::move(params),
                     .waves = std::move(waves),
                     .rows = std::move(rows),
                     .look = std::make_shared<SizedShapes>(shape)};
}

std::vector<Step> buildsNext() { return {Step::BuildWave, Step::FillHidden, Step::DragLockOff, Step::CellBack}; }

std::vector<Step> peeksAndBuildsNext() {
  return {Step::Peek, Step::BuildWave, Step::FillHidden, Step::DragLockOff, Step::CellBack};
}

}  // namespace stages
