#pragma once
// "LevelComplete": applause, the level panel with "COMPLETE!", three stars lit
// 500, 700 and 900 ms after it has appeared.
#include <array>

#include "screens/level_panel.h"

namespace screens {

class LevelComplete : public Screen {
 public:
  using Screen::Screen;
  void onCreate() override;
  void onWillShow() override;
  void onDidShow() override;
  void onWillHide() override;

 private:
  void onButton(pf::ButtonPhase phase, const std::string& id);
  pf::ObjectId lightStar(pf::ObjectId blackOne, int index, float centreY);

  int peopleSound_ = game::channel::Applause;
  LevelPanel panel_{};
  pf::ObjectId yellowMiddle_;
  std::array<pf::TimerHandle, 3> timers_{};
};

}  // namespace screens
