#pragma once
// Operating-system services on SDL. The desktop has no share popup and no
// status bar; the idle timer is the screen saver.
#include <functional>

#include <SDL.h>

#include "platform/core/backend.h"

namespace pf::sdl {

class DesktopSystem : public SystemServices {
 public:
  // `window` gives the window the device is measured from and alerts belong to.
  explicit DesktopSystem(std::function<SDL_Window*()> window) : window_(std::move(window)) {}

  DeviceInfo device() override;
  void setStatusBarHidden(bool) override {}
  void setIdleTimerDisabled(bool disabled) override;
  bool canShowSharePopup(const std::string&) override { return false; }
  void showSharePopup(const std::string&, const std::string&, const std::vector<std::string>&,
                      SharePopupListener) override {}
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
  bool openUrl(const std::string& url) override;

 private:
  std::function<SDL_Window*()> window_;
};

}  // namespace pf::sdl
