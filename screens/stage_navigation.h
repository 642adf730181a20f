#pragma once
// Where the pause overlay and the level-complete screen lead, found from the level
// code alone: one row per stage of the three worlds.
#include <optional>
#include <string>
#include <vector>

namespace screens {

struct StageRoute {
  std::string levelCode;  // "1".."10", "21".."30", "31".."40"
  std::string stage;      // the scene that sets the code
  int levelNumber;        // 1..10 within its world
  std::string previous;   // BACK: the stage before, "Menu" from a world's first
  std::string next;       // NEXT, PLAYNEXT: the stage after, "Menu" after a world's tenth
  std::string column;     // its progress column
};

const std::vector<StageRoute>& stageRoutes();
// The row of a level code, or none (only "" is in no row during play).
const StageRoute* findRoute(const std::string& levelCode);

// "LEVEL " and the level number, from the code's last character ("0" is 10).
std::string levelTitle(const std::string& levelCode);
std::optional<std::string> previousScene(const std::string& levelCode);
std::optional<std::string> nextScene(const std::string& levelCode);
std::optional<std::string> progressColumn(const std::string& levelCode);

}  // namespace screens
