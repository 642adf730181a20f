/*
 * Plays four colour pairs one after another. The script describes the waves, while the stage hands
 * the frame its own placement and mover, both drawing from the platform's random source. A
 * hand-out or re-drift picks an axis and starts a leg, and the end of each leg starts the next
 * until a grab cancels it.
 */
#include "stages/colour/stage11.h"

#include "stages/frame/colour_pools.h"

namespace stages {

using namespace frame;

namespace {

// One pair: the disc and its outline, the outline pulsing as the disc shrinks;
// the pair's columns and rows go back once it is active.
Wave pair(char letter) {
  return Wave{
      .items = {piece(letter), outline(letter)},
      .slots = {slotTakes(1, 0)},
      .cellsReturned = {0, 1},
  };
}

}  // namespace

// The state of the colour pool alone picks the row: a wave is built while a colour is left, and an
// empty pool leads to completion.
StageScript stage11Script() {
  StageParams p;
  p.sceneName = "Stage11";
  p.levelCode = "1";
  p.slots = 1;
  p.colourPool = colours::four();
  p.outlineHeightFromPiece = true;
  p.chain = ChainStyle::Overlapping;
  p.removePreviousWave = true;
  p.matchNeedsVisibleOutline = false;
  p.outlineHidden = OutlineHidden::Never;
  p.hideMatchedPiece = false;
  p.raiseAtZoomStart = {};
  p.raiseAtZoomEnd = {};
  p.fill = Fill::Covering;
  p.defaultBranch = {};

  return StageScript{
      .params = p,
      .waves = {pair('A'), pair('B'), pair('C'), pair('D')},
      .rows =
          {
              {.poolEmpty = false, .steps = {Step::BuildWave}},
              {.poolEmpty = true, .steps = {Step::Completion}},
          },
  };
}

Stage11::Stage11(game::Game& game) : StageFrame(game, stage11Script()) {}

std::unique_ptr<Placement> Stage11::makePlacement() {
  return std::make_unique<ColumnsAndRows>(p_.random, game_.globals.W, game_.globals.H);
}

std::unique_ptr<Mover> Stage11::makeMover(DriftBoard board) {
  return std::make_unique<RandomAxisMover>(std::move(board), p_.random);
}

// ---- Placement --------------------------------------------------------------

ColumnsAndRows::ColumnsAndRows(pf::Random& random, float W, float H)
    : random_(random),
      columns_{W / 2 - W / 2.5f, W / 2 - W / 5, W / 2, W / 2 + W / 5, W / 2 + W / 2.5f},
      rows_{H / 2 - H / 2.8f, H / 2 - H / 5, H / 2, H / 2 + H / 5, H / 2 + H / 2.8f} {}

// Column and row are drawn independently, and no two places out at once share either. With W =
// 1000 the columns are 100, 300, 500, 700 and 900; after five takes without a return both lists
// are empty and the next take gives nothing.
std::optional<pf::Point> ColumnsAndRows::take() {
  if (columns_.empty() || rows_.empty()) return std::nullopt;
  auto column = columns_.begin() + std::ptrdiff_t(random_.index(columns_.size()));
  auto row = rows_.begin() + std::ptrdiff_t(random_.index(rows_.size()));
  pf::Point p{*column, *row};
  columns_.erase(column);
  rows_.erase(row);
  return p;
}

void ColumnsAndRows::giveBack(pf::Point p) {
  columns_.push_back(p.x);
  rows_.push_back(p.y);
}

// ---- Mover ------------------------------------------------------------------

bool RandomAxisMover::handOut(const HandOut&, int piece) {
  // Forgetting both edges sends the first leg to the far side of whichever axis is drawn.
  xEdge_.reset();
  yEdge_.reset();
  vertical_ = random_.between(1, 2) == 2;
  leg(piece);
  return true;
}

void RandomAxisMover::leg(int piece) {
  pf::DisplayObject* o = board_.display.find(board_.pieceObject(piece));
  if (!o) return;
  auto& edge = vertical_ ? yEdge_ : xEdge_;
  edge = nextEdge(board_, *o, vertical_, edge);

  // One handle stands for the one moving disc, so an earlier leg must stop before its handle is
  // overwritten.
  board_.clock.cancel(running_);
  pf::Tween t;
  (vertical_ ? t.y : t.x) = *edge;
  t.time = LegTime;
  t.onComplete = [this, piece] { leg(piece); };
  running_ = board_.clock.tween(Track::DriftLeg, o->id, std::move(t));
}

void RandomAxisMover::grab(int) { board_.clock.cancel(running_); }

void RandomAxisMover::clear() { running_ = pf::TransitionHandle{}; }

}  // namespace stages
