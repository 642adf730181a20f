// Stage14: five colours in two waves. Wave 1 shows three discs but two outlines,
// so disc C waits for wave 2, which brings its outline and two more pairs. Discs
// take touches as their own grow ends; re-drifts never use slot 3.
#include "stages/frame/colour_pools.h"
#include "stages/colour/colour_scripts.h"

namespace stages {

using namespace frame;

StageScript stage14Script() {
  StageParams p = laterColourStage("Stage14", "4");
  p.slots = 3;
  p.reDriftSlots = 2;
  p.colourPool = colours::five();
  p.chain = ChainStyle::Overlapping;
  // The animal before the decision, the items after it: from the bottom the fill,
  // the animal, the pieces, the outlines, whatever the decision added.
  p.raiseAtZoomEnd = {Raise::Peek};
  p.raiseAfterDecision = {Raise::OtherPieces, Raise::Outlines};
  p.replacingFillToBack = false;

  return StageScript{
      .params = p,
      .waves =
          {
              Wave{.items = {piece('A'), outline('A'), piece('B'), outline('B'), piece('C')},
                   .intro = {playableAtGrowEnd(0), playableAtGrowEnd(2), playableAtGrowEnd(4), {1}, {3}},
                   .slots = {slotTakes(1, 4), slotTakes(2, 2), slotTakes(3, 0)},
                   .keepLastDraw = true},
              Wave{.items = {outline('C'), piece('D'), outline('D'), piece('E'), outline('E')},
                   .intro = {playableAtGrowEnd(1), playableAtGrowEnd(3), {0}, {2}, {4}},
                   .slots = {slotTakes(1, 1), slotTakes(2, 3)}},
          },
      .rows =
          {
              {.counter = 1, .remaining = 1, .steps = {Step::CellBack, Step::BuildWave}},
              {.counter = 2, .remaining = 1, .steps = {Step::Peek, Step::CellBack}},
              {.counter = 2, .remaining = 0, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
