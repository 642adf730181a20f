#pragma once
// The centred panel shared by the pause overlay and the level-complete screen:
// level title, three stars, status text, BACK / NEXT / middle button / HOME.
#include <string>

#include "screens/screen.h"

namespace screens {

struct LevelPanel {
  pf::ObjectId group, panel, back, next, middle, home, title, middleStar, leftStar, rightStar, status;
};

// Builds the panel in a new group of `parent`. The title gets `title` before the
// stars are placed, so the middle star stands against the title's height as made.
LevelPanel buildLevelPanel(game::Game& game, pf::ObjectId parent, const std::string& middleId,
                           const std::string& title, const std::string& status, pf::ButtonHandler onButton);

// The star images: black while waiting, yellow once lit; index 1 left, 2 middle, 3 right.
std::string blackStar(int index);
std::string yellowStar(int index);

}  // namespace screens
