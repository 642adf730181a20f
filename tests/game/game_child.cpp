/*
 * Plays the running game with random input, part senseless and part sensible, while a watch looks
 * for trouble. Each step picks mischief, which pokes anywhere, or purpose, which looks at the
 * scene shown and plays on from it. Both reach the game mainly through touch and wait, which
 * inject a touch or advance the game's clock, then have the watch check the game and followStage
 * measure how long the stage has been played. Stages found to have no scripted waves are
 * remembered, so that the stage menus no longer choose them.
 */
#include "tests/game/game_child.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "tests/stages/stage_child.h"

namespace testing_support {

namespace {

// "Stage11" has seven characters and a digit at index 5. "Stage1Menu" has the digit too but ten
// characters, so the length keeps menus out.
bool isStage(const std::string& scene) {
  return scene.size() == 7 && scene.rfind("Stage", 0) == 0 && std::isdigit(static_cast<unsigned char>(scene[5]));
}

const char* phaseName(pf::TouchPhase phase) {
  switch (phase) {
    case pf::TouchPhase::Began: return "press";
    case pf::TouchPhase::Moved: return "move";
    case pf::TouchPhase::Ended: return "release";
    case pf::TouchPhase::Cancelled: return "cancel";
  }
  return "?";
}

}  // namespace

GameChild::GameChild(StageRig& r, GameWatch& watch, std::uint64_t seed) : r_(r), watch_(watch), random_(seed) {
  lastTime_ = r.now();
}

void GameChild::play(pf::Ms ms) {
  // The end is tested only between steps, on the game's clock, so the last step may run past it,
  // by up to 15 s for a long idle wait.
  const pf::Ms until = r_.now() + ms;
  while (r_.now() < until && !watch_.failed()) step();
}

void GameChild::step() {
  if (chance(0.3))
    mischief();
  else
    purpose();
  followStage();
}

// ---- Touches and time -------------------------------------------------------

void GameChild::touch(pf::TouchPhase phase, pf::Point at, long finger) {
  // Noted before the touch goes in, so that the notes already name it if the game fails on it.
  watch_.note(std::string(phaseName(phase)) + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) +
              (finger ? " finger " + std::to_string(finger) : ""));
  r_.p().injectTouch(phase, at, finger);
  watch_.check();
  followStage();
}

void GameChild::wait(pf::Ms ms) {
  // In pieces, as frames would come, so that a stuck stage is seen in time.
  for (pf::Ms left = ms; left > 0 && !watch_.failed(); left -= 1000) {
    r_.rig.advance(std::min<pf::Ms>(left, 1000));
    watch_.check();
    followStage();
  }
}

void GameChild::tapAt(pf::Point at) {
  touch(pf::TouchPhase::Began, at);
  wait(between(20, 200));
  touch(pf::TouchPhase::Ended, at);
}

void GameChild::tapButton(const std::string& scene, const std::string& id) {
  pf::ObjectId b = visibleButton(scene, id);
  watch_.note("button " + id);
  if (b) tapAt(inside(b));
  else wait(50);
}

void GameChild::drag(pf::Point from, pf::Point to, int steps, bool release) {
  touch(pf::TouchPhase::Began, from);
  for (int i = 1; i <= steps; ++i) {
    float f = float(i) / float(steps);
    touch(pf::TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    if (chance(0.3)) wait(between(1, 60));
  }
  if (release) touch(pf::TouchPhase::Ended, to);
}

pf::Point GameChild::somewhere() {
  // A twentieth beyond each edge is included: a width of 1000 gives x from -50 to 1050.
  float W = r_.W(), H = r_.H();
  return {std::uniform_real_distribution<float>(-W / 20, W + W / 20)(random_),
          std::uniform_real_distribution<float>(-H / 20, H + H / 20)(random_)};
}

pf::Point GameChild::inside(pf::ObjectId id) {
  pf::Rect box = r_.p().display.bounds(id);
  auto along = [&](float from, float length) {
    return length > 0 ? std::uniform_real_distribution<float>(from, from + length)(random_) : from;
  };
  return {along(box.left, box.width), along(box.top, box.height)};
}

// Anything shown that takes touches: buttons (disabled ones too) and pieces.
pf::ObjectId GameChild::anyTouchable() {
  std::vector<pf::ObjectId> found;
  pf::Display& d = r_.p().display;
  std::function<void(const pf::DisplayObject&)> visit = [&](const pf::DisplayObject& o) {
    if (!o.visible) return;
    if (o.onTouch) found.push_back(o.id);
    for (const auto& c : o.children) visit(*c);
  };
  visit(*d.find(d.root()));
  return found.empty() ? pf::ObjectId{} : found[std::size_t(between(0, int(found.size()) - 1))];
}

pf::ObjectId GameChild::visibleButton(const std::string& scene, const std::string& id) {
  pf::Scene* s = r_.p().scenes.find(scene);
  if (!s) return {};
  pf::Display& d = r_.p().display;
  pf::ObjectId found;
  std::function<void(const pf::DisplayObject&)> visit = [&](const pf::DisplayObject& o) {
    // Takes the first match, depth first, and skips everything below a hidden object. A button
    // without a touch handler counts as not shown.
    if (found || !o.visible) return;
    if (o.button && o.button->spec.id == id && o.onTouch) found = o.id;
    for (const auto& c : o.children) visit(*c);
  };
  visit(*d.find(s->view()));
  return found;
}

// A scripted stage must come to its end while the child keeps playing it.
void GameChild::followStage() {
  pf::Ms now = r_.now(), elapsed = now - lastTime_;
  // Updated before any return, so that time spent in menus is never charged to the next stage.
  lastTime_ = now;
  const std::string& current = r_.p().scenes.currentName();
  auto* stage = isStage(current) ? r_.stage(current) : nullptr;
  if (!stage) {
    stageShown_.clear();
    return;
  }
  // The origin is part of the key, so the same stage with another origin starts a new count. The
  // time that led up to the change is dropped.
  std::string shown = current + "#" + std::to_string(stage->origin());
  if (shown != stageShown_) {
    stageShown_ = shown;
    stagePlayed_ = 0;
    if (stage->wavesScripted() == 0) unscripted_.insert(current);
    return;
  }
  // Time under an overlay such as the pause screen does not count towards the limit.
  if (r_.p().scenes.overlayName().empty()) stagePlayed_ += elapsed;
  if (stagePlayed_ > kStageLimit && stage->wavesScripted() > 0)
    watch_.fail(current + " played for " + std::to_string(stagePlayed_ / 1000) + " s without coming to its end");
}

// ---- Mischief: whatever a small hand does -----------------------------------

void GameChild::mischief() {
  // One draw with cumulative limits: below 30 is 30 in 100, 30 to 44 is 15, and so on. Widening
  // one case narrows the next unless the later limits move too.
  int what = between(0, 99);
  auto start = [&] {
    pf::ObjectId t = chance(0.7) ? anyTouchable() : pf::ObjectId{};
    return t ? inside(t) : somewhere();
  };
  if (what < 30) {
    pf::ObjectId t = anyTouchable();
    watch_.note("tap on " + (t ? r_.p().display.find(t)->name : std::string("nothing")));
    tapAt(t ? inside(t) : somewhere());
  } else if (what < 45) {
    tapAt(somewhere());
  } else if (what < 60) {
    drag(start(), chance(0.5) ? somewhere() : start(), between(1, 20));
  } else if (what < 70) {
    // A long press, wandering a little, let go where the hand ends up.
    pf::Point at = start();
    touch(pf::TouchPhase::Began, at);
    for (int k = between(1, 4); k > 0; --k) {
      wait(between(200, 1500));
      // Offsets are taken from the first point, not the last one, so the finger never drifts
      // further than 30 each way.
      if (chance(0.5)) touch(pf::TouchPhase::Moved, {at.x + float(between(-30, 30)), at.y + float(between(-30, 30))});
    }
    touch(pf::TouchPhase::Ended, chance(0.7) ? at : somewhere());
  } else if (what < 78) {
    // A move, release or cancel with no press before it, from any finger.
    pf::TouchPhase phase = std::array{pf::TouchPhase::Moved, pf::TouchPhase::Ended,
                                      pf::TouchPhase::Cancelled}[std::size_t(between(0, 2))];
    touch(phase, somewhere(), between(0, 2));
  } else if (what < 86) {
    // Two fingers at once: the second is ignored while the first is down.
    pf::Point a = start(), b = start();
    touch(pf::TouchPhase::Began, a, 1);
    touch(pf::TouchPhase::Began, b, 2);
    touch(pf::TouchPhase::Moved, somewhere(), 2);
    if (chance(0.5)) touch(pf::TouchPhase::Moved, somewhere(), 1);
    // Either finger may lift first, each where it was pressed; both must lift, or one would stay
    // down into the next step.
    bool firstUpFirst = chance(0.5);
    touch(pf::TouchPhase::Ended, firstUpFirst ? a : b, firstUpFirst ? 1 : 2);
    touch(pf::TouchPhase::Ended, firstUpFirst ? b : a, firstUpFirst ? 2 : 1);
  } else if (what < 92) {
    // The system takes the touch away (a call, a gesture of the system).
    drag(start(), somewhere(), between(0, 5), false);
    touch(pf::TouchPhase::Cancelled, somewhere());
  } else {
    wait(between(500, 15000));
  }
}

// ---- Purpose: playing as the game means it ----------------------------------

void GameChild::purpose() {
  pf::SceneManager& scenes = r_.p().scenes;
  const std::string& current = scenes.currentName();
  // The overlay comes first because the scene below the pause screen keeps its name, and the child
  // would otherwise play on at the covered stage.
  if (scenes.overlayName() == "PauseScreen") onPause();
  else if (current == "Menu") onMenu();
  else if (current == "Stage1Menu" || current == "Stage2Menu" || current == "Stage3Menu") onStageMenu(current[5] - '0');
  else if (current == "LevelComplete") onLevelComplete();
  else if (isStage(current)) onStage(current);
  else wait(100);
}

void GameChild::onMenu() {
  pf::headless::System& system = r_.rig.system;
  int what = between(0, 99);
  if (system.shareListener && chance(0.5)) {
    watch_.note("share popup closed");
    system.closeSharePopup({"twitter", "popup", chance(0.5) ? "sent" : "cancelled", chance(0.2)});
    // Closing the popup does not pass through touch or wait, so the check is made here.
    watch_.check();
  } else if (what < 6) {
    tapButton("Menu", visibleButton("Menu", "VOICE_ON") ? "VOICE_ON" : "VOICE_OFF");
  } else if (what < 12) {
    tapButton("Menu", visibleButton("Menu", "MUSIC_ON") ? "MUSIC_ON" : "MUSIC_OFF");
  } else if (what < 18) {
    tapButton("Menu", std::array{"SHARE", "MORE_APP", "RATE"}[std::size_t(between(0, 2))]);
  } else {
    tapButton("Menu", std::array{"COLOR", "SHAPE", "MIX"}[std::size_t(between(0, 2))]);
  }
}

void GameChild::onStageMenu(int world) {
  const std::string menu = "Stage" + std::to_string(world) + "Menu";
  std::vector<int> open, fresh;  // open stages; open ones not yet completed
  for (int k = 1; k <= 10; ++k) {
    // In world 2, k = 3 is stage 23, open once column 22 is completed. The first stage of a world
    // is open from the start.
    int stage = 10 * world + k;
    bool unlocked = k == 1 || watch_.columnCompleted(stage - 1);
    if (!unlocked || unscripted_.count("Stage" + std::to_string(stage))) continue;
    open.push_back(k);
    if (!watch_.columnCompleted(stage)) fresh.push_back(k);
  }
  if (open.empty() || chance(0.05)) return tapButton(menu, "Back");
  const std::vector<int>& from = !fresh.empty() && chance(0.7) ? fresh : open;
  tapButton(menu, std::to_string(from[std::size_t(between(0, int(from.size()) - 1))]));
}

void GameChild::onStage(const std::string& stage) {
  frame::StageFrame* s = r_.stage(stage);
  if (!s) return wait(50);
  // With no scripted waves there is nothing to play for, so the child leaves by way of the pause
  // screen.
  if (s->wavesScripted() == 0 || chance(0.03)) return tapButton(stage, "PAUSE");
  if (!legalMatch(stage)) wait(between(50, 300));
}

bool GameChild::legalMatch(const std::string& stage) {
  StageChild child(r_, stage);
  frame::StageFrame& s = child.stage();
  if (s.dragLocked()) return false;
  for (int i = 0; i < int(s.pieces().size()); ++i) {
    std::optional<int> j = child.home(i);
    if (!j || !child.pressable(i)) continue;
    watch_.note("plays " + s.pieces()[std::size_t(i)].id);
    // Copied before the first touch, since the touches and waits below can change the stage's
    // lists.
    pf::ObjectId piece = s.pieces()[std::size_t(i)].object, outline = s.outlines()[std::size_t(*j)].object;
    pf::Point from = r_.centre(piece);
    touch(pf::TouchPhase::Began, from);
    int steps = between(3, 16);
    // A touch or wait may change the scene or remove the outline, so both are tested before each
    // move.
    for (int k = 1; k <= steps && r_.p().scenes.currentName() == stage && r_.object(outline); ++k) {
      pf::Point to = r_.centre(outline);  // outlines may be moving
      float f = float(k) / float(steps);
      touch(pf::TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      if (chance(0.3)) wait(between(1, 40));
    }
    // The finger is lifted even when the outline is gone, then at the starting point, so that no
    // press is left open.
    touch(pf::TouchPhase::Ended, r_.object(outline) ? r_.centre(outline) : from);
    // The order matters: the scene name is tested before the stage is read again, and the index
    // before the piece, since the list may have become shorter.
    bool matched = r_.p().scenes.currentName() == stage && i < int(s.pieces().size()) && s.pieces()[std::size_t(i)].matched;
    matches_ += matched;
    return matched;
  }
  return false;
}

void GameChild::onPause() {
  const std::string& stage = r_.p().scenes.currentName();
  frame::StageFrame* s = r_.stage(stage);
  bool playable = s && s->wavesScripted() > 0;
  int what = between(0, 99);
  // A playable stage resumes on 0 to 69; the remaining 30 values split evenly, 10 for each way
  // out. For a stage without scripted waves PLAY is never chosen, as onStage would only pause it
  // again.
  if (playable && what < 70) tapButton("PauseScreen", "PLAY");
  else tapButton("PauseScreen", std::array{"BACK", "NEXT", "HOME"}[std::size_t(what % 3)]);
}

void GameChild::onLevelComplete() {
  if (chance(0.5)) wait(between(0, 1500));  // the stars light meanwhile, or not
  // NEXT and PLAYNEXT are listed twice, so four draws in six go onward and two go back.
  tapButton("LevelComplete", std::array{"NEXT", "PLAYNEXT", "NEXT", "PLAYNEXT", "HOME", "BACK"}[std::size_t(between(0, 5))]);
}

}  // namespace testing_support
