/*
 * Converts level codes to stage numbers and back; ProgressStore subtracts 11 from the number to
 * index its columns, so results must stay within 11..40.
 */
#include "app/level_codes.h"

namespace game {

std::optional<int> stageNumberForLevel(const std::string& levelCode) {
  if (levelCode.empty() || levelCode.size() > 2 || levelCode[0] == '0') return std::nullopt;
  int code = 0;
  for (char c : levelCode) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
  }
  if (code >= 1 && code <= 10) return code + 10;  // world 1 counts from "1"
  // Codes 11 to 20 fall between the ranges and are refused.
  if (code >= 21 && code <= 40) return code;
  return std::nullopt;
}

std::string levelCodeForStage(int stageNumber) {
  if (stageNumber >= 11 && stageNumber <= 20) return std::to_string(stageNumber - 10);
  if (stageNumber >= 21 && stageNumber <= 40) return std::to_string(stageNumber);
  return "";
}

}  // namespace game
