#pragma once
// Movers: what makes pieces drift until the child picks them up. The frame's
// drift slots are one kind; a stage may bring its own mover.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/display.h"
#include "stages/frame/stage_clock.h"
#include "stages/frame/stage_script.h"

namespace frame {

// What a mover may see of the board: the piece at a list position, the screen.
struct DriftBoard {
  pf::Display& display;
  StageClock& clock;
  float W, H;
  std::function<pf::ObjectId(int piece)> pieceObject;
};

// Where a piece drifting on one axis heads next: its far edge (right or bottom),
// unless its last leg went there; then back to its near edge.
float nextEdge(const DriftBoard& board, const pf::DisplayObject& piece, bool vertical, std::optional<float> lastEdge);

class Mover {
 public:
  virtual ~Mover() = default;
  // A hand-out of the wave script; false when it handed nothing.
  virtual bool handOut(const HandOut& how, int piece) = 0;
  // A touch began on the piece: it stops where it is.
  virtual void grab(int piece) = 0;
  // 500 ms after a wrong drop.
  virtual void reDrift(int piece) = 0;
  // The stage is left: every slot lets go (the legs are cancelled by the clock).
  virtual void clear() = 0;
};

// Numbered slots, each driving at most one piece back and forth on one axis,
// with an edge memory and a fixed leg time.
class DriftSlots : public Mover {
 public:
  DriftSlots(DriftBoard board, const StageParams& params);

  bool handOut(const HandOut& how, int piece) override;
  void grab(int piece) override;
  void reDrift(int piece) override;
  void clear() override;

  std::optional<int> holder(int slot) const { return slots_.at(slot - 1).holder; }
  std::optional<float> edge(int slot) const { return slots_.at(slot - 1).edge; }

 private:
  struct Slot {
    std::optional<int> holder;
    std::optional<float> edge;
    pf::Ms legTime = 10000;
  };
  void give(int slot, int piece);
  void routine(int slot);
  std::optional<int> firstFree(int first, int last) const;

  DriftBoard board_;
  bool vertical_;
  int emptiedOnGrab_, reDriftSlots_;
  std::vector<Slot> slots_;
  std::map<int, pf::TransitionHandle> legs_;  // the drift list, by piece
};

}  // namespace frame
