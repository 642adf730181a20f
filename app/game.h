#pragma once
// The shared values every screen and stage reads, owned by the app and handed
// to each scene. Names follow the game's own: _W is W, _currentLevel is currentLevel.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/progress_value.h"
#include "platform/core/platform.h"

namespace game {

// The numbered sound channels and what each carries.
namespace channel {
constexpr int Click = 1;     // button clicks, wrong drops
constexpr int Music = 2;     // the main menu's music
constexpr int Applause = 3;  // level complete
constexpr int Pickup = 4;    // pick-up and pop-in
constexpr int Chime = 5;     // a right drop
constexpr int Voice = 6;     // the spoken colour, size or shape
constexpr int Star = 7;      // each star lit
}  // namespace channel

struct SharedSounds {
  pf::SoundHandle buttonClickedAudio, backgroundAudio, incorrectAudio, correctAudio, showshapeAudio,
      selectAudio, starAudio;
  std::array<pf::SoundHandle, 3> peopleShoutingAudio;
};

struct Globals {
  float W = 0, H = 0;  // the content area, fixed at start-up
  std::string imageDirectory = "images/";
  std::string AudioDirectory = "sound/";
  std::string Font;
  std::string currentLevel;                  // "" until a stage opens; "1".."10", "21".."40"
  ProgressRow level_Score_Arr;                // the progress row as the main menu last read it
  SharedSounds sounds;
  std::vector<std::string> cartoonImageArr;  // the animal list for the cartoon peek
  float BoggySize = 0, gap = 0;              // stage-button width and gap, set by the stage menus
};

class ProgressStore;

struct Game {
  explicit Game(pf::Platform& p);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pf::Platform& platform;
  Globals globals;
  std::unique_ptr<ProgressStore> db;

  // Shorthands used everywhere.
  std::string image(const std::string& below) const { return globals.imageDirectory + below; }
  std::string sound(const std::string& below) const { return globals.AudioDirectory + below; }
};

}  // namespace game
