#pragma once
// A small child let loose on the whole game: now it taps, drags, holds and lets go
// anywhere (buttons that do nothing, locked stages, empty space, off the edge),
// now it plays as it should, opening stages, matching pieces, pausing and moving
// on, so that every screen comes up again and again. The watch checks after each
// of its touches and after every event in between.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

#include "tests/game/game_watch.h"

namespace testing_support {

class GameChild {
 public:
  // A scripted stage left unfinished for this long of unpaused play is stuck.
  static constexpr pf::Ms kStageLimit = 10 * 60 * 1000;

  GameChild(StageRig& r, GameWatch& watch, std::uint64_t seed);

  // Plays for `ms` of virtual time, or until the watch finds a fault.
  void play(pf::Ms ms);

  // Stages seen with no wave script yet: never finishing them is no fault.
  const std::set<std::string>& unscripted() const { return unscripted_; }
  int matches() const { return matches_; }

 private:
  // One thing the child does; each ends with the game checked.
  void step();
  void mischief();
  void purpose();
  void onMenu();
  void onStageMenu(int world);
  void onStage(const std::string& stage);
  void onPause();
  void onLevelComplete();

  // Touches and time, each followed by the checks.
  void touch(pf::TouchPhase phase, pf::Point at, long finger = 0);
  void wait(pf::Ms ms);
  void tapAt(pf::Point at);
  void tapButton(const std::string& scene, const std::string& id);
  void drag(pf::Point from, pf::Point to, int steps, bool release = true);
  bool legalMatch(const std::string& stage);
  pf::Point somewhere();
  pf::Point inside(pf::ObjectId id);
  pf::ObjectId anyTouchable();
  pf::ObjectId visibleButton(const std::string& scene, const std::string& id);
  void followStage();

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  StageRig& r_;
  GameWatch& watch_;
  std::mt19937_64 random_;
  std::set<std::string> unscripted_;
  std::string stageShown_;  // the stage on screen, and how long it has been played
  pf::Ms stagePlayed_ = 0, lastTime_ = 0;
  int matches_ = 0;
};

}  // namespace testing_support
