// The game killed at any moment: the real program during its first start's
// template copy, a headless-played game during its completion writes, both at
// random moments of play. After each kill a restart of the real program must find
// a sound working copy (SQLite's own integrity check, no journal left behind)
// that is the template or holds every stage completed before the kill, with the
// marker and the working copy in agreement so that no progress is reset.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "tests/app/game_processes.h"
#include "tests/platform/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

struct Kill {
  long at = 0;           // kill just before the n-th file change (0: never)
  std::string log;       // where to list the file changes
};

std::map<std::string, std::string> environment(const Home& home, const Kill& kill) {
  std::map<std::string, std::string> env = gameEnvironment(home);
  if (kill.at || !kill.log.empty()) {
    // The shim is no sanitized library; it comes before the sanitizer's runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    env["LD_PRELOAD"] = POBBLETON_KILL_SHIM;
    env["POBBLETON_KILL_UNDER"] = home.docs().string();
    if (kill.at) env["POBBLETON_KILL_AT"] = std::to_string(kill.at);
    if (!kill.log.empty()) env["POBBLETON_KILL_LOG"] = kill.log;
  }
  return env;
}

std::unique_ptr<Process> startGame(const Home& home, const Kill& kill = {}) {
  return startGameWith(environment(home, kill));
}

std::unique_ptr<Process> startPlayer(const Home& home, int stages, int seed, const Kill& kill = {}) {
  fs::create_directories(home.docs());
  return std::make_unique<Process>(
      std::vector<std::string>{POBBLETON_HEADLESS_PLAYER, home.docs().string(), std::to_string(stages),
                               std::to_string(seed)},
      environment(home, kill));
}

// Stages the player said it completed.
std::set<int> reported(const Process& player) {
  std::set<int> out;
  for (const auto& line : player.lines())
    if (line.rfind("completed ", 0) == 0) out.insert(std::stoi(line.substr(10)));
  return out;
}

// A rollback journal SQLite would play back: one that begins with its magic
// number (a journal not yet synced has it zeroed and is ignored).
bool hotJournal(const Home& h) {
  std::ifstream in(h.journal(), std::ios::binary);
  std::string magic(8, '\0');
  return in.read(magic.data(), 8) && magic == "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class KillTest : public ::testing::Test {
 protected:
  // Right after a kill: a marker means the copy it marks is whole.
  void checkMarkerAgrees(const Home& h) {
    if (!fs::exists(h.marker())) return;
    ASSERT_TRUE(fs::exists(h.working())) << "the marker stands for a working copy that is not there";
    std::ifstream in(h.working(), std::ios::binary);
    std::string head(16, '\0');
    in.read(head.data(), 16);
    EXPECT_EQ(head, std::string("SQLite format 3\0", 16)) << "the marked working copy is no database";
  }

  // The real program started again and closed as a person closes it.
  void restart(const Home& h) {
    auto game = startGame(h);
    ASSERT_TRUE(startedUp(*game)) << "the game did not start";
    game->signal(SIGTERM);  // the window closed
    EXPECT_TRUE(exitedCleanly(game->wait(kPatience)));
    for (const auto& line : game->lines())
      EXPECT_EQ(line.rfind("DATABASE COPY FAILED", 0), std::string::npos) << line;
  }

  // The working copy after a restart: sound, with every stage of `mustHave` completed
  // and nothing beyond `mayHave` besides. Returns the completed stages.
  std::set<int> checkStore(const Home& h, const std::set<int>& mustHave, const std::set<int>& mayHave) {
    std::set<int> completed;
    EXPECT_TRUE(fs::exists(h.marker())) << "a restart always leaves the marker";
    EXPECT_FALSE(hotJournal(h)) << "the restart did not roll back the interrupted write";
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(h.working().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
      ADD_FAILURE() << "the working copy cannot be opened";
      return completed;
    }
    auto query = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
      sqlite3_stmt* s = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db.get());
      int rows = 0;
      while (s && sqlite3_step(s) == SQLITE_ROW) row(s), ++rows;
      sqlite3_finalize(s);
      return rows;
    };
    query("PRAGMA integrity_check", [](sqlite3_stmt* s) {
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
    });
    int rows = query("SELECT * FROM LevelCompleted WHERE rowid=1", [&](sqlite3_stmt* s) {
      int columns = 0;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        std::string name = sqlite3_column_name(s, c), value = text ? text : "NULL";
        if (name.rfind("Level", 0) != 0) continue;
        ++columns;
        EXPECT_TRUE(value == "0" || value == "1") << name << " holds " << value;
        if (value == "1") completed.insert(std::stoi(name.substr(5)));
      }
      EXPECT_EQ(columns, 30);
    });
    EXPECT_EQ(rows, 1);
    for (int s : mustHave) EXPECT_TRUE(completed.count(s)) << "Stage" << s << " was completed before the kill, and lost";
    for (int s : completed)
      EXPECT_TRUE(mustHave.count(s) || mayHave.count(s)) << "Level" << s << " is completed, though nobody completed it";
    return completed;
  }

  // The file changes a run makes, one line each ("call path").
  std::vector<std::string> changesOf(const std::function<std::unique_ptr<Process>(const Home&, const Kill&)>& start,
                                     const std::function<void(Process&)>& finish) {
    Home h = homes.fresh();
    std::string log = homes.file("changes" + std::to_string(homes.count()) + ".txt");
    auto run = start(h, Kill{0, log});
    finish(*run);
    return readLines(log);
  }

  Homes homes;
};

TEST_F(KillTest, FirstStartKilledBeforeEachStepOfItsTemplateCopy) {
  auto changes = changesOf([](const Home& h, const Kill& k) { return startGame(h, k); },
                           [](Process& game) {
                             ASSERT_TRUE(startedUp(game));
                             game.signal(SIGTERM);
                             EXPECT_TRUE(exitedCleanly(game.wait(kPatience)));
                           });
  std::ostringstream steps;
  for (const auto& c : changes) steps << "\n  " << c;
  ASSERT_GE(changes.size(), 4u) << "the copy, its rename and the marker:" << steps.str();
  for (long k = 1; k <= long(changes.size()); ++k) {
    SCOPED_TRACE("killed before " + changes[std::size_t(k - 1)]);
    Home h = homes.fresh();
    EXPECT_TRUE(killedBySigkill(startGame(h, Kill{k, ""})->wait(kPatience)));
    checkMarkerAgrees(h);
    restart(h);
    checkStore(h, {}, {});
  }
}

TEST_F(KillTest, CompletionWritesKilledBeforeEachStep) {
  auto changes = changesOf([](const Home& h, const Kill& k) { return startPlayer(h, 2, 1, k); },
                           [](Process& player) { EXPECT_TRUE(exitedCleanly(player.wait(kPatience))); });
  int journals = 0;
  for (long k = 1; k <= long(changes.size()); ++k) {
    SCOPED_TRACE("killed before " + changes[std::size_t(k - 1)]);
    Home h = homes.fresh();
    auto player = startPlayer(h, 2, 1, Kill{k, ""});
    EXPECT_TRUE(killedBySigkill(player->wait(kPatience)));
    std::set<int> done = reported(*player);
    journals += hotJournal(h);
    checkMarkerAgrees(h);
    restart(h);
    // The player plays Stage11, then Stage12: the one it was in may have been written.
    checkStore(h, done, {int(11 + done.size())});
  }
  EXPECT_GT(journals, 0) << "no kill left a completion write for the restart to roll back";
}

TEST_F(KillTest, RandomMomentsOfPlayNeverLoseACompletion) {
  // How long the player takes for three stages, from its start: the range the kills fall in.
  Home scratch = homes.fresh();
  auto clock = std::chrono::steady_clock::now();
  EXPECT_TRUE(exitedCleanly(startPlayer(scratch, 3, 1)->wait(kPatience)));
  auto span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock).count();

  std::mt19937 random(12);
  Home h = homes.fresh();
  std::set<int> completed;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto player = startPlayer(h, 30, round);
    player->readFor(std::uniform_int_distribution<int>(0, int(span))(random));
    player->signal(SIGKILL);
    ASSERT_NE(player->wait(kPatience), -1) << "the player goes on after SIGKILL";
    std::set<int> must = completed;
    for (int s : reported(*player)) must.insert(s);
    // The stage it was playing: the first one not yet completed, in order.
    int playing = 11;
    while (must.count(playing)) ++playing;
    // The real program too, killed at any moment of its start or of its menu.
    auto game = startGame(h);
    game->readFor(std::uniform_int_distribution<int>(0, 600)(random));
    game->signal(SIGKILL);
    ASSERT_NE(game->wait(kPatience), -1) << "the game goes on after SIGKILL";
    checkMarkerAgrees(h);
    restart(h);
    completed = checkStore(h, must, {playing});
    if (HasFailure()) break;
  }
  std::cout << completed.size() << " stages completed over the kills\n";
}

}  // namespace
