// Stage12 and Stage13, twins: four colours over three waves, one item of the
// first waves waiting for its partner. Stage12 shows outline B a wave before its
// disc and then disc C before its outline, and takes matched discs off the board;
// Stage13 the other way round, a disc first and then an outline.
#include "stages/frame/colour_pools.h"
#include "stages/colour/colour_scripts.h"

namespace stages {

using namespace frame;

namespace {

StageParams twin(const char* sceneName, const char* levelCode) {
  StageParams p = laterColourStage(sceneName, levelCode);
  p.slots = 2;
  p.colourPool = colours::four();
  p.chain = ChainStyle::Mixed;
  p.raiseAtZoomEnd = {Raise::Peek, Raise::Outlines, Raise::OtherPieces};
  return p;
}

// The first two matches peek and build the next wave; the matched cell goes back
// before the build (the new wave may take it) or after it.
std::vector<AdvanceRow> twinRows(bool cellBackBeforeBuild) {
  std::vector<Step> next = cellBackBeforeBuild ? std::vector{Step::Peek, Step::CellBack, Step::BuildWave}
                                               : std::vector{Step::Peek, Step::BuildWave, Step::CellBack};
  return {
      {.counter = 1, .steps = next},
      {.counter = 2, .steps = next},
      {.counter = 3, .remaining = 0, .steps = {Step::Completion}},
  };
}

constexpr IntroStep atShrinkStart(int item) { return {item, Link::AtShrinkStart}; }
constexpr IntroStep afterShrink(int item) { return {item, Link::AfterShrink}; }

}  // namespace

StageScript stage12Script() {
  StageParams p = twin("Stage12", "2");
  p.removeMatchedPiece = true;
  return StageScript{
      .params = p,
      .waves =
          {
              Wave{.items = {piece('A'), outline('A'), outline('B')},
                   .intro = {{0}, atShrinkStart(1), afterShrink(2)},
                   .slots = {slotTakes(1, 0)}},
              Wave{.items = {piece('B'), piece('C')},
                   .intro = {playableAtGrowEnd(0), atShrinkStart(1)},
                   .slots = {slotTakes(1, 0), slotTakes(2, 1)}},
              // Disc D is handed no slot: it stands still until a wrong drop.
              Wave{.items = {outline('C'), piece('D'), outline('D')},
                   .intro = {{1}, atShrinkStart(0), afterShrink(2)},
                   .keepLastDraw = true},
          },
      .rows = twinRows(false),
  };
}

StageScript stage13Script() {
  return StageScript{
      .params = twin("Stage13", "3"),
      .waves =
          {
              Wave{.items = {piece('A'), outline('A'), piece('B')},
                   .intro = {playableAtGrowEnd(0), atShrinkStart(1), afterShrink(2)},
                   .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
              Wave{.items = {outline('B'), outline('C')}, .intro = {{0}, atShrinkStart(1)}},
              Wave{.items = {outline('D'), piece('C'), piece('D')},
                   .intro = {playableAtGrowEnd(1), atShrinkStart(0), afterShrink(2)},
                   .slots = {slotTakes(1, 2), slotTakes(2, 1)},
                   .keepLastDraw = true},
          },
      .rows = twinRows(true),
  };
}

}  // namespace stages
