// The real program and the headless player with one system call failing as a disk
// or the kernel may fail it: a folder listing cut short, a look at the marker that
// fails once at the first start.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/app/game_processes.h"
#include "tests/app/progress_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

bool saidLine(const Process& game, const std::string& prefix) {
  const auto& lines = game.lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// The game's environment with the shim set to fail `call` (its variable) on `path`.
std::map<std::string, std::string> failing(const Home& home, const std::string& call, const std::string& path) {
  std::map<std::string, std::string> env = gameEnvironment(home);
  // The shim is no sanitized library; it comes before the sanitizer's runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  env["LD_PRELOAD"] = POBBLETON_FAILING_CALLS_SHIM;
  env[call] = path;
  return env;
}

TEST(FailingCalls, AFolderListingCutShortEndsNoStart) {
  struct Case {
    const char* name;
    bool dataFolder;  // else the fonts, with no list of their names to go by
    const char* line;
  } cases[] = {
      {"data folder", true, "PROGRESS DATABASE: cannot look through "},
      {"fonts", false, "Font 'Showcard Gothic' not found; using fonts/CherryBomb-Regular.otf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Homes homes;
    Home h = homes.fresh();
    fs::create_directories(h.docs());
    fs::path resources = homes.file("resources");
    linkResources(POBBLETON_RESOURCE_DIR, resources);
    fs::remove(resources / "fonts" / "aliases.txt");
    fs::remove(resources / "fonts" / "CherryBomb-LICENSE.txt");  // the font is the one entry listed
    fs::path cut = fs::canonical(c.dataFolder ? h.docs() : resources / "fonts");
    auto env = failing(h, "POBBLETON_FAIL_LISTING", cut.string());
    if (!c.dataFolder) env["POBBLETON_RESOURCES"] = resources.string();
    env["POBBLETON_PRESENTED_FILE"] = homes.file("shown");
    auto game = startGameWith(env);
    EXPECT_TRUE(game->waitForLine(c.line, kPatience));
    ASSERT_TRUE(waitFor(homes.file("shown"))) << "the menu never showed";
    game->signal(SIGTERM);
    EXPECT_TRUE(exitedCleanly(game->wait(kPatience)));
  }
}

TEST(FailingCalls, AMarkerNotLookedAtOnTheFirstStartIsWrittenAfterTheCopySoTheNextStartKeepsItsProgress) {
  Homes homes;
  Home h = homes.fresh();
  fs::create_directories(h.docs());
  auto play = [&](const std::map<std::string, std::string>& env) {
    return std::make_unique<Process>(std::vector<std::string>{POBBLETON_HEADLESS_PLAYER, h.docs().string(), "1", "1"}, env);
  };
  auto first = play(failing(h, "POBBLETON_FAIL_STAT", h.marker().string()));
  ASSERT_TRUE(first->waitForLine("completed 11", kPatience));
  EXPECT_TRUE(exitedCleanly(first->wait(kPatience)));
  EXPECT_TRUE(saidLine(*first, "PROGRESS DATABASE: cannot look at " + h.marker().string() + " now ("));
  EXPECT_TRUE(saidLine(*first, "DATABASE COPY DONE."));
  EXPECT_EQ(readBytes(h.marker()), "1.1");

  auto second = play(gameEnvironment(h));
  ASSERT_TRUE(second->waitForLine("completed 12", kPatience)) << "the first session's stage shows as not done";
  EXPECT_TRUE(exitedCleanly(second->wait(kPatience)));
  EXPECT_TRUE(saidLine(*second, "der"));
  EXPECT_EQ(querySql(h.working(), "SELECT Level11 || Level12 FROM LevelCompleted"), "11");
  for (const auto& e : fs::directory_iterator(h.docs()))
    EXPECT_EQ(e.path().filename().string().find("before-template"), std::string::npos) << e.path() << " kept aside";
}

}  // namespace
