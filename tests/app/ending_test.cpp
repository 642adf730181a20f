// The game's end never waits on a sound decode: closed (SIGTERM, as closing its
// window does) while a decode never returns, or with a click sound whose header
// once kept the decoder's worker busy for ever, the real program ends at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/app/game_processes.h"
#include "tests/platform/damaged_sounds.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

bool said(const Process& game, const std::string& prefix) {
  for (const auto& line : game.lines())
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(GameEnd, ASigtermEndsTheGameWhileADecodeNeverReturns) {
  Homes homes;
  std::map<std::string, std::string> env = gameEnvironment(homes.fresh());
  // The shim is no sanitized library; it comes before the sanitizer's runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  env["LD_PRELOAD"] = POBBLETON_STUCK_DECODE_SHIM;
  auto game = startGameWith(env);
  ASSERT_TRUE(startedUp(*game)) << "the game did not start";
  ASSERT_TRUE(game->waitForLine("stuck in a decode", kPatience)) << game->transcript();
  game->signal(SIGTERM);
  EXPECT_TRUE(exitedCleanly(game->wait(kPatience))) << "the game waited on the decode";
  EXPECT_TRUE(said(*game, "A sound is still decoding"));
}

// The click sound of 44 bytes whose fmt chunk claims 0xFFFFFFF7 of them, in a
// copy of the game's resources.
TEST(GameEnd, AClickWhoseChunkSizeWrapsLeavesTheGameToEndWhenAsked) {
  Homes homes;
  fs::path resources = homes.file("resources");
  linkResources(POBBLETON_RESOURCE_DIR, resources);
  fs::path click = resources / "sound/Common/ButtonClicked.wav";
  fs::remove(click);
  std::ofstream(click, std::ios::binary) << damaged::headerWithFmtClaimingFFFFFFF7();
  std::map<std::string, std::string> env = gameEnvironment(homes.fresh());
  env["POBBLETON_RESOURCES"] = resources.string();
  auto game = startGameWith(env);
  ASSERT_TRUE(startedUp(*game)) << "the game did not start";
  // Said once its worker has been through the file, and so gone on to the sounds after it.
  EXPECT_TRUE(game->waitForLine("Cannot decode sound sound/Common/ButtonClicked.wav", kPatience)) << game->transcript();
  game->signal(SIGTERM);
  EXPECT_TRUE(exitedCleanly(game->wait(kPatience)));
  EXPECT_FALSE(said(*game, "A sound is still decoding"));
}

}  // namespace
