// Stage17: timed waves. Four discs 500 ms apart, then their four outlines; only
// then do the discs take touches and drift. A match that leaves two discs places
// two more discs and their outlines while the two left stay playable. Every match
// that does not end the stage gives back its colour, its cell and where its disc
// was picked up.
#include "stages/frame/colour_pools.h"
#include "stages/colour/colour_scripts.h"

namespace stages {

using namespace frame;

namespace {

constexpr IntroStep placedAt(int item, pf::Ms at) { return {.item = item, .at = at}; }

}  // namespace

StageScript stage17Script() {
  StageParams p = laterColourStage("Stage17", "7");
  p.slots = 4;
  p.colourPool = colours::eight();
  p.outlineHeightFromPiece = true;
  p.chain = ChainStyle::Timed;
  p.waveCounterAtActivation = true;
  p.raiseAtZoomEnd = {Raise::OtherPieces, Raise::Outlines, Raise::Peek};
  p.replacingFillToBack = false;
  p.defaultBranch = {Step::ColourBack, Step::CellBack, Step::GrabPositionBack};

  return StageScript{
      .params = p,
      .waves =
          {
              Wave{.items = {piece('A'), piece('B'), piece('C'), piece('D'), outline('A'), outline('B'), outline('C'),
                             outline('D')},
                   .intro = {placedAt(0, 0), placedAt(1, 500), placedAt(2, 1000), placedAt(3, 1500),
                             placedAt(4, 2000), placedAt(5, 2500), placedAt(6, 3000), placedAt(7, 3500)},
                   .slots = {slotTakes(1, 3), slotTakes(2, 2), slotTakes(3, 1), slotTakes(4, 0)},
                   .handlersToEveryPiece = true},
              Wave{.items = {piece('E'), piece('F'), outline('E'), outline('F')},
                   .intro = {placedAt(0, 500), placedAt(1, 1000), placedAt(2, 1000), placedAt(3, 1500)},
                   .slots = {firstFreeTakes(1, 4, 1), firstFreeTakes(1, 4, 0)},
                   .handlersToEveryPiece = true},
          },
      // Wave 2 is always placed, and the stage ends only after its last disc: the
      // decision that builds it fits any count up to two, and completion waits
      // until both waves are active.
      .rows =
          {
              {.counter = 1,
               .remainingAtMost = 2,
               .wavesBuilt = 1,
               .steps = {Step::ColourBack, Step::Peek, Step::BuildWave, Step::CellBack, Step::GrabPositionBack}},
              {.remaining = 0, .allWavesActive = true, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
