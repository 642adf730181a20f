#pragma once
// Stage11: one disc and its outline at a time, four pairs, one per colour.
#include <memory>

#include "stages/frame/stage_frame.h"

namespace stages {

frame::StageScript stage11Script();

class Stage11 : public frame::StageFrame {
 public:
  explicit Stage11(game::Game& game);

 protected:
  std::unique_ptr<frame::Placement> makePlacement() override;
  std::unique_ptr<frame::Mover> makeMover(frame::DriftBoard board) override;
};

// Its places: a column and a row drawn from two lists of five, each taken out
// until the pair's activation gives it back.
class ColumnsAndRows : public frame::Placement {
 public:
  ColumnsAndRows(pf::Random& random, float W, float H);
  std::optional<pf::Point> take() override;
  void giveBack(pf::Point p) override;
  const std::vector<float>& columns() const { return columns_; }
  const std::vector<float>& rows() const { return rows_; }

 private:
  pf::Random& random_;
  std::vector<float> columns_, rows_;
};

// Its mover: the one disc drifts on an axis drawn anew at every hand-out and
// every re-drift, 8000 ms a leg, first towards the right or the bottom.
class RandomAxisMover : public frame::Mover {
 public:
  RandomAxisMover(frame::DriftBoard board, pf::Random& random) : board_(std::move(board)), random_(random) {}
  bool handOut(const frame::HandOut&, int piece) override;
  void grab(int piece) override;
  void reDrift(int piece) override { handOut({}, piece); }
  void clear() override;

  static constexpr pf::Ms LegTime = 8000;
  bool vertical() const { return vertical_; }

 private:
  void leg(int piece);

  frame::DriftBoard board_;
  pf::Random& random_;
  bool vertical_ = false;
  std::optional<float> xEdge_, yEdge_;
  pf::TransitionHandle running_;
};

}  // namespace stages
