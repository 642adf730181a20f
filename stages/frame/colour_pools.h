#pragma once
// The colour pools the stages fill, each in the order its stages draw from.
#include <string>
#include <vector>

namespace stages::colours {

inline std::vector<std::string> four() { return {"blue", "red", "green", "yellow"}; }
inline std::vector<std::string> five() { return {"blue", "red", "green", "yellow", "lightblue"}; }
inline std::vector<std::string> eight() {
  return {"blue", "red", "green", "yellow", "pink", "purple", "lightblue", "orange"};
}

}  // namespace stages::colours
