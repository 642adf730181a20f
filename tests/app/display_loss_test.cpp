// The display taken away while a completion waits for a file another program
// holds: the X server stops, and Xlib ends the game from inside its event pump.
// The game's end still gives the completion its last try and says how it went.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "tests/app/game_processes.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string inPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return (fs::path(dir) / program).string();
  return {};
}

// A virtual X server of the test's own; it names its display on stdout.
struct XServer {
  std::unique_ptr<Process> process;
  std::string display;

  explicit XServer(const std::string& program) {
    process = std::make_unique<Process>(
        std::vector<std::string>{program, "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
        std::map<std::string, std::string>{});
    if (std::optional<std::string> number = process->waitForLine("", kPatience)) display = ":" + *number;
  }
};

TEST(DisplayLoss, AKeptCompletionGetsItsLastTryWhenTheXServerGoes) {
  const std::string xvfb = inPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "no Xvfb here";
  struct Case {
    const char* name;
    bool letGoFirst;  // the other program lets go of the file before the display goes
    const char* line;
    const char* level11;
  } cases[] = {
      {"the file let go", true, "PROGRESS DATABASE: Level11 written", "1"},
      {"the file still held", false, "PROGRESS DATABASE: Level11 lost at the end of the game", "0"},
  };
  Homes homes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home h = homes.fresh();
    writeProgressDatabase(h.working().string());
    writeBytes(h.marker().string(), "1.1");
    XServer x(xvfb);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    OtherProgram other(h.working().string(), "BEGIN EXCLUSIVE");
    std::map<std::string, std::string> env = gameEnvironment(h);
    env["SDL_VIDEODRIVER"] = "x11";
    env["DISPLAY"] = x.display;
    env["POBBLETON_RENDER"] = "software";
    env["POBBLETON_PRESENTED_FILE"] = (h.root / "shown").string();
    Process game({POBBLETON_DESKTOP_COMPLETER, "--window"}, env);
    ASSERT_TRUE(game.waitForLine("PROGRESS DATABASE: cannot update Level11, kept", kPatience)) << game.transcript();
    ASSERT_TRUE(waitFor(h.root / "shown")) << "no frame shown";
    if (c.letGoFirst) other.letGo();
    x.process->signal(SIGTERM);
    int status = game.wait(kPatience);
    ASSERT_NE(status, -1) << "the game goes on without its display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "ended as Xlib ends it, status " << status;
    bool said = false;
    for (const std::string& line : game.lines()) said = said || line.rfind(c.line, 0) == 0;
    EXPECT_TRUE(said) << "nothing said " << c.line << game.transcript();
    other.letGo();
    EXPECT_EQ(querySql(h.working().string(), "SELECT Level11 FROM LevelCompleted WHERE rowid=1"), c.level11);
    EXPECT_NE(x.process->wait(kPatience), -1) << "Xvfb goes on after SIGTERM";
  }
}

}  // namespace
