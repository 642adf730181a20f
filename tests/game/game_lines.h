#pragma once
// The console lines the game prints in play; any other line says something went wrong.
#include <array>
#include <string>

namespace testing_support {

inline bool gameLine(const std::string& line) {
  static const std::array<const char*, 5> exact{"der", "DATABASE PRESENT: COPY IS NOT NECESSARY",
                                                "DATABASE NOT PRESENT: WAIT: COPYING", "DATABASE COPY DONE.",
                                                "level Complete"};
  for (const char* e : exact)
    if (line == e) return true;
  // The share popup's listener.
  for (const char* prefix : {"name: ", "type: ", "action: ", "limitReached: "})
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace testing_support
