#pragma once
// "PauseScreen": the overlay a stage shows over itself when paused.
#include <array>

#include "app/progress_value.h"
#include "screens/level_panel.h"

namespace screens {

class PauseScreen : public Screen {
 public:
  using Screen::Screen;
  void onWillShow() override;
  void onWillHide() override;

 private:
  void onButton(pf::ButtonPhase phase, const std::string& id);

  std::string parentStage_;
  std::array<game::ProgressValue, 30> values_{};  // Level11..Level40 as read on showing
  LevelPanel panel_{};
};

}  // namespace screens
