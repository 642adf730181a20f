/*
 * Answers where a level code leads by looking it up in one table of thirty stages. The table is
 * built on first use and never changed, so the pointers from findRoute stay valid. The optional
 * lookups give nothing for an unknown code, and callers then stay where they are.
 */
#include "screens/stage_navigation.h"

#include "app/level_codes.h"
#include "app/progress_store.h"

namespace screens {

const std::vector<StageRoute>& stageRoutes() {
  static const std::vector<StageRoute> routes = [] {
    std::vector<StageRoute> v;
    for (int first : {11, 21, 31})
      for (int k = 1; k <= 10; ++k) {
        int stage = first + k - 1;
        std::string code = game::levelCodeForStage(stage);
        auto name = [](int n) { return "Stage" + std::to_string(n); };
        // The worlds are not chained: stage 20 leads on to "Menu" and stage 21 leads back to it.
        // value() throws if a code has no column, so a gap shows up when the table is first built.
        v.push_back({code, name(stage), k, k == 1 ? "Menu" : name(stage - 1), k == 10 ? "Menu" : name(stage + 1),
                     game::ProgressStore::columnForLevel(code).value()});
      }
    return v;
  }();
  return routes;
}

const StageRoute* findRoute(const std::string& levelCode) {
  for (const StageRoute& r : stageRoutes())
    if (r.levelCode == levelCode) return &r;
  return nullptr;
}

std::string levelTitle(const std::string& levelCode) {
  // Returns early because back() must not be called on an empty string.
  if (levelCode.empty()) return "LEVEL ";
  char last = levelCode.back();
  // One character is enough: "27" gives "LEVEL 7" and "30" gives "LEVEL 10".
  return last == '0' ? "LEVEL 10" : std::string("LEVEL ") + last;
}

std::optional<std::string> previousScene(const std::string& levelCode) {
  const StageRoute* r = findRoute(levelCode);
  return r ? std::optional(r->previous) : std::nullopt;
}

std::optional<std::string> nextScene(const std::string& levelCode) {
  const StageRoute* r = findRoute(levelCode);
  return r ? std::optional(r->next) : std::nullopt;
}

std::optional<std::string> progressColumn(const std::string& levelCode) {
  const StageRoute* r = findRoute(levelCode);
  return r ? std::optional(r->column) : std::nullopt;
}

}  // namespace screens
