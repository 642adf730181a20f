// Stage16: six discs in four waves. Disc C waits for wave 2, disc F for wave 4;
// C's colour goes back into the pool before wave 2, so a later disc may share it.
// Peeks at the matches that build waves 3 and 4.
#include "stages/frame/colour_pools.h"
#include "stages/colour/colour_scripts.h"

namespace stages {

using namespace frame;

StageScript stage16Script() {
  StageParams p = laterColourStage("Stage16", "6");
  p.slots = 4;
  p.colourPool = colours::eight();
  p.chain = ChainStyle::Overlapping;
  p.raiseAtZoomEnd = {Raise::OtherPieces, Raise::Outlines, Raise::Peek};
  p.replacingFillToBack = false;
  p.defaultBranch = {};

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
                   .slots = {firstFreeTakes(1, 4, 3), firstFreeTakes(1, 4, 1)}},
              Wave{.items = {piece('F')},
                   .intro = {playableAtGrowEnd(0)},
                   .slots = {firstFreeTakes(1, 4, 0)},
                   .keepLastDraw = true},
              Wave{.items = {outline('F')}},
          },
      // C's colour is the latest draw, not the matched disc's (that is A or B).
      .rows =
          {
              {.counter = 1, .remaining = 1, .steps = {Step::CellBack, Step::LatestColourBack, Step::BuildWave}},
              {.counter = 2, .steps = {Step::Peek, Step::CellBack, Step::BuildWave}},
              {.counter = 3, .steps = {Step::Peek, Step::CellBack, Step::BuildWave}},
              {.counter = 4, .remaining = 0, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
