/*
 * Celebrates a completed level: applause and the panel come first, then, once the screen has
 * appeared, the title text and a chain of timers that swaps the black stars for yellow ones. The
 * ids in panel_ and yellowMiddle_ pass from one timer to the next, so their order matters. Hiding
 * cancels the chain before the panel goes.
 */
#include "screens/level_complete.h"

#include "screens/stage_navigation.h"

namespace screens {

void LevelComplete::onCreate() {
  pf::ObjectId bg = display().newImage(view(), image(onIpad() ? "bg1.png" : "bg11.png"), W(), H());
  object(bg).setPosition(W() / 2, H() / 2);
}

void LevelComplete::onWillShow() {
  p().console.print("level Complete");
  const auto& applause = globals().sounds.peopleShoutingAudio;
  // One repeat: heard twice in a row.
  p().audio.play(applause[p().random.index(applause.size())], game::channel::Applause, 1);
  peopleSound_ = game::channel::Applause;
  // The title stays empty until the screen has appeared; the black stars stand against that.
  panel_ = buildLevelPanel(game_, view(), "PLAYNEXT", "", "COMPLETE!",
                           [this](pf::ButtonPhase phase, const std::string& id) { onButton(phase, id); });
}

// Puts the yellow star into the panel's group, so removing the group takes it along. The x values
// repeat the panel's layout: for W = 1000 a side star is 69.8 wide with its left edge at 380.2 or
// 552.5, so its centre is at 415.1 or 587.4.
pf::ObjectId LevelComplete::lightStar(pf::ObjectId blackOne, int index, float centreY) {
  display().remove(blackOne);
  p().audio.play(globals().sounds.starAudio, game::channel::Star);
  float width = index == 2 ? W() / 9.84f : W() / 14.32f;
  pf::ObjectId star = display().newImageWide(panel_.group, image(yellowStar(index)), width);
  float x = index == 1 ? W() / 2.63f + width / 2 : index == 2 ? W() / 2 : W() / 1.81f + width / 2;
  object(star).setPosition(x, centreY);
  return star;
}

void LevelComplete::onDidShow() {
  destroyPrevious();
  display().setText(panel_.title, levelTitle(globals().currentLevel));
  // Both inner delays count from the moment this timer fires.
  timers_[0] = p().scheduler.timer(500, [this] {
    lightStar(panel_.leftStar, 1, object(panel_.middleStar).y + H() / 36);
    timers_[1] = p().scheduler.timer(200, [this] {
      // Against the title as it is now, with its text.
      pf::DisplayObject& title = object(panel_.title);
      yellowMiddle_ = lightStar(panel_.middleStar, 2, title.y + display().bounds(panel_.title).height + H() / 24);
    });
    // Has to fire after the 200 ms timer, which sets yellowMiddle_.
    timers_[2] = p().scheduler.timer(400, [this] {
      lightStar(panel_.rightStar, 3, object(yellowMiddle_).y + H() / 36);
    });
  });
}

void LevelComplete::onButton(pf::ButtonPhase phase, const std::string& id) {
  if (phase == pf::ButtonPhase::Press) {
    playClick();
    return;
  }
  const std::string& code = globals().currentLevel;
  std::optional<std::string> scene;
  if (id == "BACK") scene = previousScene(code);
  else if (id == "NEXT" || id == "PLAYNEXT") scene = nextScene(code);
  else if (id == "HOME") scene = "Menu";
  if (scene) p().scenes.gotoScene(*scene);
}

void LevelComplete::onWillHide() {
  p().audio.stop(game::channel::Star);
  p().audio.stop(peopleSound_);
  // Cancelled before the group is removed, because a late callback would look up stars that are
  // gone, and object() dereferences what it finds.
  for (pf::TimerHandle& t : timers_) p().scheduler.cancel(t), t = {};
  display().remove(panel_.group);
  panel_ = {};
  yellowMiddle_ = {};
}

}  // namespace screens
