#pragma once
// What a stage is, as data: its parameter table, its wave script and its advance
// rows. Every field has the frame's default, so a stage states only what it changes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/scheduler.h"

namespace frame {

// ---- Wave script ------------------------------------------------------------

enum class ItemKind { Piece, Outline };

// "piece A", "outline C": the letter names the stage's colour draw (A = first).
// The form is what the world tells apart besides the colour: a size ("Big",
// "Small") or a shape ("Circle", "oval", ...); the colour world has none.
struct ItemToken {
  ItemKind kind;
  char letter;
  std::string_view form{};
};
constexpr ItemToken piece(char letter, std::string_view form = {}) { return {ItemKind::Piece, letter, form}; }
constexpr ItemToken outline(char letter, std::string_view form = {}) { return {ItemKind::Outline, letter, form}; }

// How a pulse follows the one before it in the intro order.
enum class Link {
  ByStyle,         // what the stage's chain style says
  AfterShrink,     // when the item before has shrunk back
  AtShrinkStart,   // when the item before has grown, as it starts to shrink
};

struct IntroStep {
  int item;                 // position in Wave::items
  Link link = Link::ByStyle;
  bool touchAtGrowEnd = false;  // the piece takes touches as its own grow ends
  bool doublePopIn = false;     // the pop-in sound is started twice in a row
  pf::Ms at = 0;                // timed chain: when the item is placed, from the wave's start
};
constexpr IntroStep playableAtGrowEnd(int item) { return {.item = item, .touchAtGrowEnd = true}; }

enum class HandOutForm { Always, IfFree, FirstFree, IfFreeElse };

// "slot k <- X", "slot k <- X if free", "first free of a-b <- X",
// "slot a <- X if free, else slot b <- X" (b whatever it holds).
struct HandOut {
  HandOutForm form;
  int slot;      // k, or a
  int lastSlot;  // b for FirstFree
  int item;      // position in Wave::items
};
constexpr HandOut slotTakes(int slot, int item) { return {HandOutForm::Always, slot, slot, item}; }
constexpr HandOut slotTakesIfFree(int slot, int item) { return {HandOutForm::IfFree, slot, slot, item}; }
constexpr HandOut firstFreeTakes(int first, int last, int item) { return {HandOutForm::FirstFree, first, last, item}; }
constexpr HandOut slotTakesIfFreeElse(int slot, int otherwise, int item) {
  return {HandOutForm::IfFreeElse, slot, otherwise, item};
}

// Under the scripted colour rule: the colour of a letter leaves the pool right
// after the wave's item at this position (-1: as the wave is built, before its first item).
struct ColourLeave {
  int afterItem;
  char letter;
};
constexpr ColourLeave leavesAfter(int item, char letter) { return {item, letter}; }
constexpr ColourLeave leavesAtBuild(char letter) { return {-1, letter}; }

struct Wave {
  std::vector<ItemToken> items{};   // creation order; a new letter draws a colour first
  std::vector<IntroStep> intro{};   // empty: as created, links by style
  std::vector<HandOut> slots{};     // hand-outs at activation, in order
  std::vector<int> cellsReturned{};   // items whose start cells go back at activation
  bool keepLastDraw = false;        // the wave's last colour stays in the pool until the next draw
  bool handlersToEveryPiece = false;  // its activation gives every unmatched piece a handler, not only its own
  std::vector<ColourLeave> leaves{};  // scripted colour rule only
};

// ---- Advance rows -----------------------------------------------------------

enum class Step {
  Completion,
  Peek,
  ColourBack,        // the matched piece's colour back into the pool
  BuildWave,
  DragLockOff,
  CellBack,
  FillHidden,
  LatestColourBack,  // the colour of the stage's latest draw back into the pool
  GrabPositionBack,  // where the matched piece was picked up, into the free cell list
};

// A row fits when every condition it states holds; the first that fits runs.
struct AdvanceRow {
  std::optional<int> counter{};  // wave counter
  std::optional<int> remaining{};  // pieces still visible
  std::optional<bool> poolEmpty{}; // colour pool empty
  std::optional<int> remainingAtMost{};
  std::optional<int> wavesBuilt{};
  std::optional<bool> allWavesActive{};  // every wave of the script built and activated
  std::vector<Step> steps{};
};

// ---- Stage parameters -------------------------------------------------------

enum class BuildOrder { BackgroundInView, BackgroundInStageGroup };
// Which items drift, and on which axis. With moving outlines the pieces stand
// still; a slot drives the outline at a piece's own list position (its partner),
// and a grab or a re-drift of the piece acts on that outline.
enum class DriftVariant { HorizontalPieces, VerticalPieces, VerticalOutlines };
// When a drawn colour leaves the pool. LeavesAtNextDraw: a letter's draw stays
// until the next draw is made (or, kept, until the next wave makes an item of its
// colour), the wave's last draw leaves at the end of the build. Scripted: a draw
// stays until the wave script's leaves take its colour out by value.
enum class ColourRule { LeavesAtNextDraw, Scripted };
// Timed: each item is placed by its own timer and pulses at once; the wave is
// activated right after its last item is placed.
enum class ChainStyle { Sequential, Overlapping, Mixed, Timed };
enum class OutlineHidden { AtZoomStart, AtZoomEnd, Never };
enum class Raise { Peek, OtherPieces, Outlines, OtherOutlines };
enum class Fill { Covering, Replacing, Piling };

struct StageParams {
  std::string sceneName{};  // "Stage11"
  std::string levelCode{};  // "1"; completion marks its column

  BuildOrder buildOrder = BuildOrder::BackgroundInView;

  // Drift slots.
  DriftVariant drift = DriftVariant::HorizontalPieces;
  int slots = 0;
  std::vector<pf::Ms> legTimes{};   // empty: slot 1 15000 ms, the others 10000 ms
  int slotsEmptiedOnGrab = 0;     // slots 1..n let go of a grabbed piece; 0: all
  int reDriftSlots = 0;           // slots 1..n searched by a re-drift; 0: all

  std::vector<std::string> colourPool{};
  ColourRule colourRule = ColourRule::LeavesAtNextDraw;

  // Items and intro (an item's width is its look's).
  bool outlineHeightFromPiece = false;  // an outline keeps the proportions of its piece image
  pf::Ms introStep = 200;
  ChainStyle chain = ChainStyle::Sequential;
  int waveCounterBase = 1;              // the counter before the first build; each build adds 1
  bool waveCounterAtActivation = false; // the counter counts activations instead of builds
  bool removePreviousWave = false;      // a build first removes the items of the wave before

  // Match.
  bool matchNeedsVisibleOutline = true;
  bool dragLock = true;                 // on at a match, off at activations and by the rows
  bool raisePauseButtonOnMatch = true;
  OutlineHidden outlineHidden = OutlineHidden::AtZoomStart;
  bool hideMatchedPiece = true;         // at the zoom end
  bool removeMatchedPiece = false;      // at the zoom end, out of play: its list entry keeps no object
  std::vector<Raise> raiseAtZoomStart{Raise::Peek, Raise::OtherPieces, Raise::Outlines};
  std::vector<Raise> raiseAtZoomEnd{Raise::Peek, Raise::OtherPieces, Raise::Outlines};
  std::vector<Raise> raiseAfterDecision{};  // a second restack, once the advance decision has run
  Fill fill = Fill::Piling;
  float fillScale = 1;                  // the piling fill's scale once laid
  bool replacingFillToBack = true;      // else laid on top, for the raises to lift the items over it

  bool clearOutlineIdAtMatch = false;   // a matched outline fits no other piece of its colour
  pf::Point cellBackShift{0, 0};        // cell back gives the matched outline's centre moved by this

  std::vector<Step> defaultBranch{Step::DragLockOff, Step::CellBack};
};

class ItemLook;

struct StageScript {
  StageParams params;
  std::vector<Wave> waves;
  std::vector<AdvanceRow> rows;
  std::shared_ptr<const ItemLook> look{};  // none: the colour world's discs
};

// The frame's fixed timings.
namespace timing {
constexpr pf::Ms MatchWait = 100;
constexpr pf::Ms Zoom = 500;
constexpr float ZoomScale = 20;
constexpr pf::Ms ReDrift = 500;
constexpr pf::Ms PeekSlide = 1500;
constexpr float PulseScale = 1.05f;
constexpr pf::Ms PauseFade = 400;
}  // namespace timing

}  // namespace frame
