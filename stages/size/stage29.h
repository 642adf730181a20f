#pragma once
// Stage29: the moving-outline stage. Its pieces stand in two side columns, small
// on the left and big on the right; its eight outlines drift up and down.
#include "stages/frame/stage_frame.h"

namespace stages {

class Stage29 : public frame::StageFrame {
 public:
  explicit Stage29(game::Game& game);

 protected:
  std::optional<pf::Point> standingPoint(int piece, const pf::DisplayObject& object) override;
};

}  // namespace stages
