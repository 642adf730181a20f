// The headless player reads the row of the stage it starts from: a first stage
// outside the worlds it plays is refused before anything is read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "processes.h"

namespace {

namespace fs = std::filesystem;

TEST(HeadlessPlayer, AFirstStageOutsideTheWorldsItPlaysIsRefused) {
  const fs::path docs = fs::temp_directory_path() / ("pobbleton-player-" + std::to_string(::getpid()));
  fs::create_directories(docs);
  for (const char* stage : {"5", "10", "0", "-3", "31", "40", "x", "12abc", ""}) {
    testing_support::Process player({POBBLETON_HEADLESS_PLAYER, docs.string(), "1", "1", stage}, {});
    int status = player.wait(30000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "first stage \"" << stage << "\", status " << status;
  }
  fs::remove_all(docs);
}

}  // namespace
