/*
 * Moves pieces back and forth between two screen edges. A hand-out or re-drift puts a piece into a
 * slot, the slot starts a leg, and the end of that leg starts the next. Slots remember their
 * holder and last edge, while the leg map, keyed by piece, holds the tween a grab has to cancel.
 */
#include "stages/frame/drift.h"

namespace frame {

// A piece 100 wide on a screen of 1000 runs to 950, then 50, then 950. The exact float comparison
// relies on size and screen staying the same between legs; after a change the piece heads for the
// far edge again.
float nextEdge(const DriftBoard& board, const pf::DisplayObject& piece, bool vertical, std::optional<float> lastEdge) {
  float size = vertical ? piece.height : piece.width;
  float screen = vertical ? board.H : board.W;
  float nearEdge = size / 2, farEdge = screen - size / 2;
  return (lastEdge && *lastEdge == farEdge) ? nearEdge : farEdge;
}

// A limit of zero or less stands for all slots.
DriftSlots::DriftSlots(DriftBoard board, const StageParams& params)
    : board_(std::move(board)),
      vertical_(params.drift != DriftVariant::HorizontalPieces),
      emptiedOnGrab_(params.slotsEmptiedOnGrab > 0 ? params.slotsEmptiedOnGrab : params.slots),
      reDriftSlots_(params.reDriftSlots > 0 ? params.reDriftSlots : params.slots) {
  for (int k = 1; k <= params.slots; ++k) {
    Slot s;
    if (std::size_t(k - 1) < params.legTimes.size())
      s.legTime = params.legTimes[k - 1];
    else
      s.legTime = k == 1 ? 15000 : 10000;
    slots_.push_back(s);
  }
}

std::optional<int> DriftSlots::firstFree(int first, int last) const {
  for (int k = std::max(first, 1); k <= last && k <= int(slots_.size()); ++k)
    if (!slots_[k - 1].holder) return k;
  return std::nullopt;
}

// Always, and the fallback of IfFreeElse, can take a slot that is held. The displaced piece's leg
// is not cancelled: it runs on to its edge, and its end then sends the slot's new holder on its
// next leg.
bool DriftSlots::handOut(const HandOut& how, int piece) {
  std::optional<int> slot;
  switch (how.form) {
    case HandOutForm::Always:
      if (how.slot >= 1 && how.slot <= int(slots_.size())) slot = how.slot;
      break;
    case HandOutForm::IfFree: slot = firstFree(how.slot, how.slot); break;
    case HandOutForm::FirstFree: slot = firstFree(how.slot, how.lastSlot); break;
    case HandOutForm::IfFreeElse:
      slot = firstFree(how.slot, how.slot);
      if (!slot && how.lastSlot >= 1 && how.lastSlot <= int(slots_.size())) slot = how.lastSlot;
      break;
  }
  if (!slot) return false;
  give(*slot, piece);
  return true;
}

void DriftSlots::give(int slot, int piece) {
  Slot& s = slots_[slot - 1];
  s.holder = piece;
  s.edge.reset();  // the first leg always heads for the far edge
  routine(slot);
}

void DriftSlots::routine(int slot) {
  Slot& s = slots_[slot - 1];
  if (!s.holder) return;
  int i = *s.holder;
  pf::DisplayObject* o = board_.display.find(board_.pieceObject(i));
  if (!o) return;
  s.edge = nextEdge(board_, *o, vertical_, s.edge);

  if (auto leg = legs_.find(i); leg != legs_.end()) board_.clock.cancel(leg->second);
  pf::Tween t;
  (vertical_ ? t.y : t.x) = *s.edge;
  t.time = s.legTime;
  // The end of a leg moves whoever the slot holds by then, unless a grab has
  // stopped that one since: a piece handed a second slot keeps the first, which
  // its grab frees, and must not move under the finger when this leg ends.
  t.onComplete = [this, slot] {
    if (auto held = slots_[slot - 1].holder; held && legs_.count(*held)) routine(slot);
  };
  legs_[i] = board_.clock.tween(Track::DriftLeg, o->id, std::move(t));
}

void DriftSlots::grab(int piece) {
  if (auto leg = legs_.find(piece); leg != legs_.end()) {
    board_.clock.cancel(leg->second);
    // Without this entry, the end of a leg started by another slot leaves the grabbed piece alone.
    legs_.erase(leg);
  }
  for (int k = 1; k <= emptiedOnGrab_ && k <= int(slots_.size()); ++k) {
    if (slots_[k - 1].holder == piece) {
      slots_[k - 1].holder.reset();
      break;
    }
  }
}

// Stage14 has three slots but re-drifts into two, so a piece dropped while 1 and 2 are held stays
// still even if 3 is free.
void DriftSlots::reDrift(int piece) {
  if (auto k = firstFree(1, reDriftSlots_)) give(*k, piece);
}

void DriftSlots::clear() {
  for (auto& s : slots_) s.holder.reset();
  legs_.clear();
}

}  // namespace frame
