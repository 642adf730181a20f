// Stage15: six discs over five small waves, five colours of eight; colour C is
// one draw for two discs and two outlines, either disc fitting either outline.
// Fast overlapping pulses, some with the pop-in sound started twice; every cell
// given back lies 5 units right of and below the matched outline.
#include "stages/frame/colour_pools.h"
#include "stages/colour/colour_scripts.h"

namespace stages {

using namespace frame;

namespace {

constexpr IntroStep popInTwice(int item) { return {.item = item, .doublePopIn = true}; }

// A wave of one disc, playable from its grow end, to the first free slot.
Wave lateDisc(char letter) {
  return Wave{.items = {piece(letter)},
              .intro = {playableAtGrowEnd(0)},
              .slots = {firstFreeTakes(1, 4, 0)}};
}

}  // namespace

StageScript stage15Script() {
  StageParams p = laterColourStage("Stage15", "5");
  p.slots = 4;
  p.colourPool = colours::eight();
  p.introStep = 100;
  p.chain = ChainStyle::Overlapping;
  p.replacingFillToBack = false;
  p.clearOutlineIdAtMatch = true;
  p.cellBackShift = {5, 5};
  p.defaultBranch = {};

  const std::vector<Step> next{Step::CellBack, Step::BuildWave};
  return StageScript{
      .params = p,
      .waves =
          {
              Wave{.items = {piece('A'), outline('A'), piece('B')},
                   .intro = {{0}, {2}, {1}},
                   .slots = {slotTakes(1, 2), slotTakes(2, 0)},
                   .keepLastDraw = true,
                   .handlersToEveryPiece = true},
              Wave{.items = {outline('B'), piece('C'), piece('C'), outline('D')},
                   .intro = {{1}, popInTwice(2), popInTwice(0), popInTwice(3)},
                   .slots = {slotTakes(3, 2), slotTakes(4, 1)},
                   .handlersToEveryPiece = true},
              Wave{.items = {outline('C'), outline('C'), outline('E')}, .intro = {{0}, popInTwice(1), popInTwice(2)}},
              lateDisc('D'),
              lateDisc('E'),
          },
      .rows =
          {
              {.counter = 1, .steps = next},
              {.counter = 2, .steps = next},
              {.counter = 3, .steps = next},
              {.counter = 4, .steps = next},
              {.counter = 5, .remaining = 0, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
