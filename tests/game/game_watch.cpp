/*
 * Hangs a set of checks on the scheduler's safe point, so the state of a running game is judged
 * between events, not only when a test asks. A check first follows the scene changes, then judges
 * the console, the owners of live work and the progress row, because the later steps use the names
 * and completions gathered by the first. That state builds up over the whole run, so the watch
 * must be made before play begins. The first fault is stored with the recent actions and ends
 * further checking.
 */
#include "tests/game/game_watch.h"

#include <sstream>
#include <vector>

#include "tests/game/game_lines.h"

namespace testing_support {

namespace {

// Every scene the game registers.
const std::vector<std::string>& sceneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v{"Menu", "Stage1Menu", "Stage2Menu", "Stage3Menu", "PauseScreen", "LevelComplete",
                               "position"};
    // Stage11 to Stage40 make thirty names, the same count checkProgress() demands of the progress
    // row.
    for (int s = 11; s <= 40; ++s) v.push_back("Stage" + std::to_string(s));
    return v;
  }();
  return names;
}

}  // namespace

GameWatch::GameWatch(StageRig& r) : r_(r) {
  pf::Platform& p = r.p();
  // Setting a safe point replaces the one in place, so the platform's own work is called here too,
  // and first: the checks then see the state it leaves.
  p.scheduler.setSafePoint([this, &p] {
    p.safePoint();
    check();
  });
  sqlite3* db = nullptr;
  // Read-only without the create flag, so the watch can neither change the save nor bring a
  // missing one into being. A failed open is not reported here but by the first checkProgress().
  sqlite3_open_v2(r.docs.file("PobbletonDb.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  db_.reset(db);
  // With no completions recorded yet, a save that already holds a 1 fails at once.
  check();
}

GameWatch::~GameWatch() {
  pf::Platform& p = r_.p();
  // The scheduler outlives the watch, and the old callback holds `this`, so it must be swapped for
  // one that doesn't.
  p.scheduler.setSafePoint([&p] { p.safePoint(); });
}

void GameWatch::note(const std::string& action) {
  std::ostringstream line;
  line << r_.now() << " ms, " << r_.p().scenes.currentName()
       << (r_.p().scenes.overlayName().empty() ? "" : "+" + r_.p().scenes.overlayName()) << ": " << action;
  recent_.push_back(line.str());
  if (recent_.size() > 24) recent_.pop_front();
}

void GameWatch::fail(const std::string& what) {
  if (failed()) return;
  std::ostringstream out;
  out << "at " << r_.now() << " ms on " << r_.p().scenes.currentName() << ": " << what << "\nlast actions:";
  for (const auto& a : recent_) out << "\n  " << a;
  fault_ = out.str();
}

void GameWatch::check() {
  if (failed() || checking_) return;
  checking_ = true;
  // Must come before checkProgress(): a stage whose column is already 1 when LevelComplete appears
  // would otherwise be reported as never completed.
  followScenes();
  checkConsole();
  checkOwners();
  checkProgress();
  checking_ = false;
}

std::string GameWatch::nameOf(pf::Origin origin) const {
  if (origin == 0) return "no scene";
  auto it = names_.find(origin);
  return it == names_.end() ? "an unknown scene" : it->second + " (#" + std::to_string(origin) + ")";
}

void GameWatch::followScenes() {
  pf::SceneManager& scenes = r_.p().scenes;
  for (const std::string& name : sceneNames())
    if (pf::Scene* s = scenes.find(name)) names_[s->origin()] = name;
  const std::string& current = scenes.currentName();
  if (current != current_) {
    ++visits_[current];
    // Only a completed stage goes to the level-complete screen.
    if (current == "LevelComplete") {
      // "Stage15" has seven characters with a digit at index 5, giving 15. The length keeps out
      // "Stage1Menu", which starts the same way.
      const std::string& from = scenes.previousName();
      if (from.rfind("Stage", 0) == 0 && from.size() == 7 && std::isdigit(static_cast<unsigned char>(from[5])))
        completions_.insert(std::stoi(from.substr(5)));
      else
        fail("LevelComplete came after " + from);
    }
    current_ = current;
  }
  // Closing an overlay stores the empty name without counting, so opening the same one again is a
  // new visit.
  if (scenes.overlayName() != overlay_) {
    overlay_ = scenes.overlayName();
    if (!overlay_.empty()) ++visits_[overlay_];
  }
}

void GameWatch::checkConsole() {
  const auto& lines = r_.p().console.lines();
  for (; linesSeen_ < lines.size(); ++linesSeen_)
    if (!gameLine(lines[linesSeen_])) fail("console: \"" + lines[linesSeen_] + "\"");
}

void GameWatch::checkOwners() {
  pf::Platform& p = r_.p();
  for (pf::Origin o : p.scheduler.liveOrigins())
    if (!p.scenes.shownOrFading(o)) fail("a timer or transition of " + nameOf(o) + " lives while it is not shown");
  for (pf::Origin o : p.audio.callbackOrigins())
    if (!p.scenes.shownOrFading(o)) fail("a sound callback of " + nameOf(o) + " waits while it is not shown");
  // The focus may name an object already removed, so it is tested for life before its origin is
  // asked for.
  pf::ObjectId focus = p.touch.focus();
  if (p.display.alive(focus) && !p.scenes.shownOrFading(p.display.originOf(focus)))
    fail("the touch focus lies on an object of " + nameOf(p.display.originOf(focus)) + ", which is not shown");
}

void GameWatch::checkProgress() {
  sqlite3_stmt* raw = nullptr;
  if (!db_ || sqlite3_prepare_v2(db_.get(), "SELECT * FROM LevelCompleted WHERE rowid=1", -1, &raw, nullptr) !=
                  SQLITE_OK) {
    sqlite3_finalize(raw);
    return fail(std::string("the progress row cannot be read: ") + (db_ ? sqlite3_errmsg(db_.get()) : "no file"));
  }
  // Finalizes on each return below, so no open read is left holding a lock on the file the game
  // writes.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> select(raw, sqlite3_finalize);
  if (sqlite3_step(raw) != SQLITE_ROW) return fail("the progress table has no row 1");
  std::set<int> seen;
  for (int c = 0; c < sqlite3_column_count(raw); ++c) {
    std::string name = sqlite3_column_name(raw, c);
    if (name.rfind("Level", 0) != 0) continue;
    int stage = std::stoi(name.substr(5));
    seen.insert(stage);
    // The type is read before the text, since asking for text may convert the value.
    int type = sqlite3_column_type(raw, c);
    std::string text = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(raw, c)) : "";
    long long number = type == SQLITE_INTEGER ? sqlite3_column_int64(raw, c) : -1;
    // Text and integer forms both count. For 'yes' the text is "yes" and the number stays -1, so
    // neither flag is set; NULL ends up there too.
    bool one = text == "1" || number == 1, zero = text == "0" || number == 0;
    if (!one && !zero) {
      const char* shown = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
      fail(name + " holds " + (shown ? "\"" + std::string(shown) + "\"" : "NULL") + " of type " +
           std::to_string(type));
      continue;
    }
    if (one && !completions_.count(stage)) fail(name + " is completed, but Stage" + std::to_string(stage) +
                                                " never reached LevelComplete");
    if (zero && onDisk_.count(stage)) fail(name + " went back to 0");
    // Completion was recorded earlier in this same check, so the game must have saved the column
    // by the time LevelComplete is current.
    if (zero && completions_.count(stage)) fail("Stage" + std::to_string(stage) + " was completed but " + name + " is 0");
    if (one) onDisk_.insert(stage);
  }
  if (seen.size() != 30) fail("the progress row has " + std::to_string(seen.size()) + " stage columns");
}

}  // namespace testing_support
