#pragma once
// "Menu": the title, the three worlds, the mute toggles, the count of completed
// stages, share / more apps / rate.
#include <array>
#include <map>

#include "screens/screen.h"

namespace screens {

class MainMenu : public Screen {
 public:
  using Screen::Screen;
  void onCreate() override;
  void onWillShow() override;
  void onDidShow() override;
  void onWillHide() override;

 private:
  void buildControls();
  void readProgress();
  void onButton(pf::ButtonPhase phase, const std::string& id);
  void setVoiceVolume(float volume);
  void share();
  void pulse();
  void normal();

  pf::ObjectId controls_, scoreText_;
  std::map<std::string, pf::ObjectId> buttons_;
  int theamSound_ = game::channel::Music;
  std::array<pf::ObjectId, 4> pulseCycle_{};  // colour, size, shape world buttons, score plaque
  std::size_t pulseAt_ = 0;
  pf::TransitionHandle trans1_, trans2_;
};

}  // namespace screens
