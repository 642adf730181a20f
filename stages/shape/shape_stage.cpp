/*
 * Gives the shape stages their common parameters, joins these with waves and rows into a script,
 * and makes the usual advance rows. A stage passes the result of shapeStage into shapeScript.
 * After a match the first row whose stated conditions all hold runs, else the default branch.
 */
#include "stages/frame/colour_pools.h"
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;

StageParams shapeStage(const char* sceneName, const char* levelCode, int slots, int grabAndReDriftSlots) {
  StageParams p;
  p.sceneName = sceneName;
  p.levelCode = levelCode;
  p.drift = DriftVariant::VerticalPieces;
  p.slots = slots;
  // Zero means all slots in both fields, so a stage that omits the argument limits neither grabs
  // nor re-drifts.
  p.slotsEmptiedOnGrab = p.reDriftSlots = grabAndReDriftSlots;
  p.colourPool = colours::eight();
  p.colourRule = ColourRule::Scripted;
  p.outlineHidden = OutlineHidden::AtZoomEnd;
  // The zoom grows beneath the other items and the animal; the fill lies beneath them too.
  p.raiseAtZoomStart = {Raise::OtherOutlines, Raise::OtherPieces, Raise::Peek};
  // The animal is raised first here, so the outlines and pieces raised after it end up above it.
  p.raiseAtZoomEnd = {Raise::Peek, Raise::OtherOutlines, Raise::OtherPieces};
  p.fill = Fill::Piling;
  p.fillScale = 2;
  p.defaultBranch = {Step::DragLockOff, Step::CellBack};
  return p;
}

StageScript shapeScript(StageParams params, std::vector<Wave> waves, std::vector<AdvanceRow> rows) {
  return StageScript{.params = std::move(params),
                     .waves = std::move(waves),
                     .rows = std::move(rows),
                     .look = std::make_shared<ColouredShapes>()};
}

AdvanceRow buildsNextAfter(int wavesBuilt, int remaining) {
  return {.remaining = remaining, .wavesBuilt = wavesBuilt, .steps = {Step::BuildWave, Step::DragLockOff, Step::CellBack}};
}

AdvanceRow peeksAndBuildsNextAfter(int wavesBuilt, int remaining) {
  return {.remaining = remaining,
          .wavesBuilt = wavesBuilt,
          .steps = {Step::Peek, Step::BuildWave, Step::DragLockOff, Step::CellBack}};
}

// There is no DragLockOff step, so the lock set by the last match stays on through completion.
AdvanceRow completesAfter(int wavesBuilt) {
  return {.remaining = 0, .wavesBuilt = wavesBuilt, .steps = {Step::Completion}};
}

}  // namespace stages
