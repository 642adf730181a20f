#pragma once
// The level code a stage leaves in Globals::currentLevel: "1".."10" for Stage11..Stage20,
// "21".."30" for Stage21..Stage30, "31".."40" for Stage31..Stage40.
#include <optional>
#include <string>

namespace game {

// The stage's two-digit number (11..40) for a level code; nullopt for anything else.
std::optional<int> stageNumberForLevel(const std::string& levelCode);
// The level code of a stage number 11..40; "" for anything else.
std::string levelCodeForStage(int stageNumber);

}  // namespace game
