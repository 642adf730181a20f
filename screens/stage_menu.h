#pragma once
// "Stage1Menu", "Stage2Menu", "Stage3Menu": ten stage buttons on three painted
// rows, white numbers for completed stages; stage k opens once stage k-1 is completed.
#include <array>
#include <map>

#include "app/progress_value.h"
#include "screens/screen.h"

namespace screens {

struct StageButtonSize {
  float B, G;  // button width and gap
};
// The first rule that fits the device: by model, pixel ratio and pixel height.
StageButtonSize stageButtonSize(const pf::DeviceInfo& device, float W);

class StageMenu : public Screen {
 public:
  // world 1, 2 or 3
  StageMenu(game::Game& game, int world) : Screen(game), world_(world) {}
  void onCreate() override;
  void onWillShow() override;
  void onDidShow() override { destroyPrevious(); }
  void onWillHide() override;

  static std::string sceneName(int world) { return "Stage" + std::to_string(world) + "Menu"; }

 private:
  // Stage k of world w: Stage11..Stage20, Stage21..Stage30, Stage31..Stage40.
  std::string stageName(int k) const { return "Stage" + std::to_string(10 * world_ + k); }
  bool completed(int k) const { return values_[std::size_t(k - 1)].completed(); }
  void onButton(pf::ButtonPhase phase, const std::string& id);

  int world_;
  std::array<pf::ObjectId, 3> rows_{};
  pf::ObjectId buttonGroup_;
  std::map<std::string, pf::ObjectId> buttons_;
  std::array<game::ProgressValue, 10> values_{};
};

}  // namespace screens
