#include "screens/pause_screen.h"

#include "app/level_codes.h"
#include "app/progress_store.h"
#include "app/stage_scene.h"
#include "screens/stage_navigation.h"

namespace screens {

void PauseScreen::onWillShow() {
  parentStage_ = parentName();
  values_ = {};
  // One reading per world, each taking its own ten columns.
  for (std::size_t world = 0; world < 3 && game_.db; ++world) {
    game::ProgressRow row = game_.db->readRow();
    if (row.empty()) continue;
    for (std::size_t k = 0; k < 10; ++k) values_[10 * world + k] = row[10 * world + k];
  }
  panel_ = buildLevelPanel(game_, view(), "PLAY", levelTitle(globals().currentLevel), "PAUSED",
                           [this](pf::ButtonPhase phase, const std::string& id) { onButton(phase, id); });
}

void PauseScreen::onButton(pf::ButtonPhase phase, const std::string& id) {
  if (phase == pf::ButtonPhase::Press) {
    playClick();
    return;
  }
  const std::string& code = globals().currentLevel;
  if (id == "BACK") {
    if (auto scene = previousScene(code)) p().scenes.gotoScene(*scene);
  } else if (id == "NEXT") {
    // Only a stage completed in an earlier play lets NEXT skip ahead.
    const StageRoute* route = findRoute(code);
    std::optional<int> stage = game::stageNumberForLevel(code);
    if (route && stage && values_[std::size_t(*stage - 11)].completed()) p().scenes.gotoScene(route->next);
  } else if (id == "PLAY") {
    p().scenes.hideOverlay(pf::SceneEffect::fade(400));
    // The stage plays on from the tap, not when the fade ends.
    if (auto* stage = dynamic_cast<game::StageScene*>(p().scenes.find(parentStage_))) stage->resumeGame();
  } else if (id == "HOME") {
    p().scenes.gotoScene("Menu");
  }
}

void PauseScreen::onWillHide() {
  display().remove(panel_.group);
  panel_ = {};
}

}  // namespace screens
