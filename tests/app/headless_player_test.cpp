// The test tools that run programs: the headless player refuses a first stage
// outside the worlds it plays before anything is read, and a wait for a line
// gives the line it waited for, however many came with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/app/game_processes.h"
#include "tests/platform/test_dirs.h"

namespace {

using namespace testing_support;

TEST(HeadlessPlayer, AFirstStageOutsideTheWorldsItPlaysIsRefused) {
  TempDir docs;
  for (const char* stage : {"5", "10", "0", "-3", "31", "40", "x", "12abc", ""}) {
    Process player({POBBLETON_HEADLESS_PLAYER, docs.str(), "1", "1", stage}, {});
    int status = player.wait(30000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "first stage \"" << stage << "\", status " << status;
  }
}

// A program that says `text` at once, in one write, and ends.
std::unique_ptr<Process> saying(const std::string& text) {
  return std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", "printf '" + text + "'"},
                                   std::map<std::string, std::string>{});
}

TEST(ProcessLines, AWaitGivesTheLineItWaitedForThoughMoreCameWithIt) {
  auto program = saying("one\\nPROGRESS FOLDER: here\\nDATABASE PRESENT: COPY IS NOT NECESSARY\\n");
  EXPECT_EQ(program->waitForLine("PROGRESS FOLDER:", kPatience), "PROGRESS FOLDER: here");
  EXPECT_EQ(program->waitForLine("never said", kPatience), std::nullopt);
}

TEST(ProcessLines, AStartUpIsOverOnceTheDatabaseIsFoundOrCopied) {
  struct Case {
    const char* name;
    const char* said;
    bool over;
  } cases[] = {
      {"found", "DATABASE PRESENT: COPY IS NOT NECESSARY\\nmore\\n", true},
      {"copied", "DATABASE NOT PRESENT: WAIT: COPYING\\nmore\\nDATABASE COPY DONE.\\n", true},
      {"copy begun and never ended", "DATABASE NOT PRESENT: WAIT: COPYING\\nPROGRESS DATABASE: more\\n", false},
      {"nothing said of the database", "PROGRESS FOLDER: here\\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto program = saying(c.said);
    EXPECT_EQ(startedUp(*program), c.over);
  }
}

}  // namespace
