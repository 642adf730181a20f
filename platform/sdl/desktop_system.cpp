/*
 * Answers system requests through SDL, asking window_ for the window at each use instead of
 * keeping the pointer. The device size is the desktop mode in full screen, else the window's size,
 * and 0 by 0 with no window. Alerts use the same window as their parent.
 */
#include "desktop_system.h"

#include <algorithm>

namespace pf::sdl {

DeviceInfo DesktopSystem::device() {
  DeviceInfo info;
  info.platformName = SDL_GetPlatform();
  info.model = "Desktop";
  SDL_Window* window = window_();
  int w = 0, h = 0;
  bool fullScreen = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
  SDL_DisplayMode mode{};
  // The index is negative on failure; display 0 is asked instead.
  int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  if (fullScreen && SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    w = mode.w;
    h = mode.h;
  } else if (window) {
    SDL_GetWindowSize(window, &w, &h);
  }
  // Measured upright, as a tablet held in portrait would report it.
  info.pixelWidth = std::min(w, h);
  // A 1920x1080 desktop is reported as 1080 wide and 1920 high.
  info.pixelHeight = std::max(w, h);
  return info;
}

void DesktopSystem::setIdleTimerDisabled(bool disabled) {
  if (disabled)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void DesktopSystem::showAlert(const std::string& title, const std::string& message, const std::string& button) {
  // Return and Escape both press the one button.
  SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
                              button.c_str()};
  SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window_(), title.c_str(), message.c_str(), 1, &ok, nullptr};
  int pressed = 0;
  SDL_ShowMessageBox(&box, &pressed);  // fails harmlessly where no dialog can show (dummy video)
}

bool DesktopSystem::openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace pf::sdl
