#pragma once
// What every screen of the game shares: the Game it runs in and a few shorthands.
#include <string>

#include "app/game.h"

namespace screens {

class Screen : public pf::Scene {
 public:
  explicit Screen(game::Game& game) : game_(game) {}

 protected:
  pf::Platform& p() { return game_.platform; }
  pf::Display& display() { return game_.platform.display; }
  const game::Globals& globals() const { return game_.globals; }
  float W() const { return game_.globals.W; }
  float H() const { return game_.globals.H; }
  std::string image(const std::string& below) const { return game_.image(below); }
  bool onIpad() { return p().system.device().model == "iPad"; }
  // The size of an object as drawn.
  pf::Size sizeOf(pf::ObjectId id) {
    pf::Rect box = display().bounds(id);
    return {box.width, box.height};
  }
  pf::DisplayObject& object(pf::ObjectId id) { return *display().find(id); }
  void playClick() { p().audio.play(game_.globals.sounds.buttonClickedAudio, game::channel::Click); }
  // Once it has appeared, a screen destroys the one shown before it.
  void destroyPrevious() { p().scenes.removePreviousScene(); }

  game::Game& game_;
};

// Colours given on a scale of 255.
inline pf::Color rgb255(float r, float g, float b) { return {r / 255, g / 255, b / 255, 1}; }

}  // namespace screens
