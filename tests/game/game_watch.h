#pragma once
// What must hold after every event of a whole game, whatever the child does:
// no error line on the console; every live timer, transition and sound callback,
// and the touch focus, belongs to a scene that is shown or fading; the progress
// row on disk holds only 0 and 1, and a stage's column turns 1 only once the
// stage has reached "LevelComplete". The first fault found is kept.
#include <sqlite3.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tests/stages/stage_rig.h"

namespace testing_support {

class GameWatch {
 public:
  // Checks after every event the scheduler fires, and whenever check() is called.
  explicit GameWatch(StageRig& r);
  ~GameWatch();
  GameWatch(const GameWatch&) = delete;
  GameWatch& operator=(const GameWatch&) = delete;

  void check();
  // Keeps `what` as the fault, unless one was found before.
  void fail(const std::string& what);
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

  // Stages (11..40) that reached "LevelComplete", and the completed columns on disk.
  const std::set<int>& completions() const { return completions_; }
  bool columnCompleted(int stage) const { return onDisk_.count(stage) > 0; }
  // How often each scene became current, or the overlay.
  const std::map<std::string, int>& visits() const { return visits_; }
  // What the child did, kept for the fault's message.
  void note(const std::string& action);

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  void followScenes();
  void checkConsole();
  void checkOwners();
  void checkProgress();
  std::string nameOf(pf::Origin origin) const;

  StageRig& r_;
  std::string fault_;
  std::size_t linesSeen_ = 0;
  std::map<pf::Origin, std::string> names_;
  std::string current_, overlay_;
  std::set<int> completions_, onDisk_;
  std::map<std::string, int> visits_;
  std::deque<std::string> recent_;
  std::unique_ptr<sqlite3, DbCloser> db_;
  bool checking_ = false;
};

}  // namespace testing_support
