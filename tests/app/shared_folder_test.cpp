// The real program on a data folder it shares or cannot have: two copies started
// at the same instant on a fresh folder, a player whose file another program
// holds all along, and a system that gives no usable folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/app/game_processes.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The files below `folder` that the process has open, as /proc shows them
// (a file renamed over or removed since it was opened ends in " (deleted)").
std::vector<std::pair<std::string, ino_t>> openFilesBelow(pid_t pid, const fs::path& folder) {
  std::vector<std::pair<std::string, ino_t>> out;
  std::error_code ec;
  // A process that is gone sets ec and gives no entries, so the result is empty and the caller
  // finds no working copy.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(fd.path(), ec).string();
    struct stat info {};
    // Sockets and pipes have targets such as "socket:[123]" and fail the prefix test. stat follows
    // the /proc link to the file the process really holds, so the inode is right even when another
    // file has since taken its path.
    if (ec || target.rfind(folder.string(), 0) != 0 || ::stat(fd.path().c_str(), &info) != 0) continue;
    out.emplace_back(target, info.st_ino);
  }
  return out;
}

std::unique_ptr<Process> startPlayer(const Home& home, int firstStage) {
  fs::create_directories(home.docs());
  return std::make_unique<Process>(
      std::vector<std::string>{POBBLETON_HEADLESS_PLAYER, home.docs().string(), "1", "1", std::to_string(firstStage)},
      gameEnvironment(home));
}

// Started, and its first frame shown: the start-up, the database's opening among it, is over.
std::unique_ptr<Process> startShown(const Home& home, const fs::path& shown) {
  auto env = gameEnvironment(home);
  env["POBBLETON_PRESENTED_FILE"] = shown.string();
  return startGameWith(env);
}

class SharedFolderTest : public ::testing::Test {
 protected:
  Homes homes;
};

TEST_F(SharedFolderTest, TwoGamesStartedAtOnceOnAFreshFolderBothHoldTheWorkingCopy) {
  // How two starts interleave is a matter of chance, so the race is run many times, each on a
  // fresh folder: one that already holds the copy leaves nothing to compete for.
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Home h = homes.fresh();
    // Each game reports to its own file; with a shared one, the first to show a frame would pass
    // for both.
    auto first = startShown(h, h.root / "first.shown"), second = startShown(h, h.root / "second.shown");
    ASSERT_TRUE(waitFor(h.root / "first.shown") && waitFor(h.root / "second.shown")) << "they did not start";
    struct stat working {};
    // Taken only once both games are up, so this is the inode of the copy that remained after any
    // replacing at start-up.
    ASSERT_EQ(::stat(h.working().c_str(), &working), 0);
    for (Process* game : {first.get(), second.get()}) {
      bool holdsIt = false;
      for (const auto& [path, inode] : openFilesBelow(game->pid(), h.docs())) {
        EXPECT_EQ(path.find("(deleted)"), std::string::npos) << "holds a file that was replaced: " << path;
        // The path alone could name a file that was swapped, so the inode must agree too. Other
        // files below the folder may be open as well; one match is enough.
        holdsIt |= path == h.working().string() && inode == working.st_ino;
      }
      EXPECT_TRUE(holdsIt) << "does not hold the working copy";
    }
    // Counted over both games: 0 would mean that each took the folder for new, 2 that neither did.
    int foundTheMarker = 0;
    for (Process* game : {first.get(), second.get()}) {
      game->signal(SIGTERM);
      EXPECT_TRUE(exitedCleanly(game->wait(kPatience)));
      for (const auto& line : game->lines()) foundTheMarker += line == "der";
    }
    EXPECT_EQ(foundTheMarker, 1) << "the second waited for the first's copy and found its marker";
    if (HasFailure()) break;
  }
}

TEST_F(SharedFolderTest, TwoPlayersStartedAtOnceOnAFreshFolderBothKeepTheirCompletions) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Home h = homes.fresh();
    auto colours = startPlayer(h, 11), sizes = startPlayer(h, 21);
    EXPECT_TRUE(exitedCleanly(colours->wait(kPatience)));
    EXPECT_TRUE(exitedCleanly(sizes->wait(kPatience)));
    EXPECT_EQ(querySql(h.working().string(), "SELECT Level11 || Level21 FROM LevelCompleted WHERE rowid=1"), "11")
        << "the colours player said:" << colours->transcript() << "\nthe sizes player said:" << sizes->transcript();
    if (HasFailure()) break;
  }
}

// Another program holds the file all along, so no completion can be written: the
// player keeps it, and the game's end gives it its last chance, and says so. A
// program that writes lets nothing be read either: the player plays as if nothing
// were completed.
TEST_F(SharedFolderTest, APlayerEndsAsTheGameEndsGivingAKeptCompletionItsLastChance) {
  struct Case {
    const char* name;
    const char* hold;
  } cases[] = {{"another program reads", "BEGIN; SELECT * FROM LevelCompleted"},
               {"another program writes", "BEGIN EXCLUSIVE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home h = homes.fresh();
    writeProgressDatabase(h.working().string());
    writeBytes(h.marker().string(), "1.1");
    OtherProgram other(h.working().string(), c.hold);
    auto player = startPlayer(h, 11);
    ASSERT_TRUE(exitedCleanly(player->wait(kPatience))) << player->transcript();
    const auto& said = player->lines();
    auto at = [&](const std::string& prefix) {
      return std::find_if(said.begin(), said.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    auto kept = at("PROGRESS DATABASE: cannot update Level11, kept"), completed = at("completed 11"),
         lost = at("PROGRESS DATABASE: Level11 lost at the end of the game");
    EXPECT_TRUE(kept < completed && completed < lost && lost != said.end())
        << "the completion kept, the stage completed, then the end's word on it, in that order:" << player->transcript();
  }
}

TEST_F(SharedFolderTest, NoUsableDataFolderKeepsProgressBelowHomeAndSaysWhere) {
  const fs::path file = homes.file("a-file");
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* name;
    std::string dataHome;
  } cases[] = {{"a file", file.string()}, {"a folder nobody can write", "/proc/self/data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = homes.fresh().root, here = home / "here";
    fs::create_directories(here);
    auto env = gameEnvironment(Home{home});
    env["XDG_DATA_HOME"] = c.dataHome;
    env["HOME"] = home.string();
    auto game = startGameWith(env, here.string());
    const std::string folder = (home / ".local" / "share" / "Quillfern" / "Pobbleton").string() + "/";
    std::optional<std::string> said = game->waitForLine("PROGRESS FOLDER:", kPatience);
    ASSERT_TRUE(said) << game->transcript();
    EXPECT_NE(said->find("progress is kept in " + folder), std::string::npos) << *said;
    ASSERT_TRUE(startedUp(*game));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "PobbletonDb.sqlite"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "AppVersion"));
    EXPECT_TRUE(fs::is_empty(here)) << "nothing lands in the current directory";
    game->signal(SIGTERM);
    EXPECT_TRUE(exitedCleanly(game->wait(kPatience)));
  }
}

}  // namespace
