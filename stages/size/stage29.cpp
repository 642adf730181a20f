#include "stages/size/stage29.h"

#include "stages/size/size_scripts.h"

namespace stages {

using namespace frame;

StageScript stage29Script() {
  StageParams p = sizeStage("Stage29", "29");
  p.drift = DriftVariant::VerticalOutlines;
  p.slots = 8;
  p.legTimes = {15000, 10000, 10000, 10000, 15000, 10000, 10000, 10000};
  p.slotsEmptiedOnGrab = 4;  // slots 5 to 8 keep their outline, which a grab stops for good
  p.reDriftSlots = 4;
  p.defaultBranch = {Step::DragLockOff, Step::FillHidden};  // the one wave needs no cell back

  Wave wave;
  for (int k = 0; k < 4; ++k) wave.items.push_back(smallPiece());
  for (int k = 0; k < 4; ++k) wave.items.push_back(bigPiece());
  for (int k = 0; k < 4; ++k) wave.items.push_back(smallOutline());
  for (int k = 0; k < 4; ++k) wave.items.push_back(bigOutline());
  for (int i : {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}) wave.intro.push_back({i});
  for (int k = 1; k <= 8; ++k) wave.slots.push_back(slotTakes(k, 7 + k));  // slot k: outline k
  return sizeScript(p, "circle", {wave}, {{.remaining = 0, .wavesBuilt = 1, .steps = {Step::Completion}}});
}

Stage29::Stage29(game::Game& game) : StageFrame(game, stage29Script()) {}

// Each column is four touching pieces around the middle, a gap of H/27 between
// the two in the middle; from the top: 2, 1, 3, 4 (left) and 6, 5, 7, 8 (right).
std::optional<pf::Point> Stage29::standingPoint(int piece, const pf::DisplayObject& object) {
  const float W = game_.globals.W, H = game_.globals.H;
  const float w = object.width, h = object.height;
  const bool left = piece < 4;
  const float x = left ? W / 38.4f + w / 2 : W - W / 38.4f - w / 2;
  const float offsets[] = {-H / 54 - h / 2, -H / 54 - 3 * h / 2, H / 54 + h / 2, H / 54 + 3 * h / 2};
  return pf::Point{x, H / 2 + offsets[piece % 4]};
}

}  // namespace stages
