// Every shipped asset named in tools/assets.txt exists and loads through the
// same libraries the game uses.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRoot = POBBLETON_RESOURCE_DIR;

std::vector<std::string> listedAssets() {
  std::ifstream in(kRoot / "tools" / "assets.txt");
  std::vector<std::string> paths;
  for (std::string line; std::getline(in, line);) {
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    auto last = line.find_last_not_of(" \t\r");
    paths.push_back(line.substr(first, last - first + 1));
  }
  return paths;
}

std::vector<std::string> withSuffix(const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& p : listedAssets())
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(p);
  return out;
}

std::string full(const std::string& relative) { return (kRoot / relative).string(); }

// Suites are named assets_* so that `ctest -R assets` picks them all.
class assets_sdl : public ::testing::Test {
 protected:
  // Audio must open with no sound card, as on CI.
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail(IMG_GetError());
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return fail(Mix_GetError());
    if (TTF_Init() != 0) return fail(TTF_GetError());
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  // A failed start-up must fail every test, not skip it.
  void SetUp() override { ASSERT_TRUE(startupError().empty()) << startupError(); }

 private:
  static std::string& startupError() {
    static std::string error;
    return error;
  }
  static void fail(const char* why) { startupError() = why; }
};

TEST(assets_list, NamesEveryKindOnceAndEachFileExists) {
  auto paths = listedAssets();
  std::map<std::string, int> seen;
  for (const auto& p : paths) {
    EXPECT_EQ(++seen[p], 1) << "listed twice: " << p;
    EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / p)) << "missing: " << p;
  }
  // Six shapes times eight colours, each as piece and outline.
  std::vector<std::string> shapes{"circle", "square", "triangle", "pentagon", "oval", "rectangle"};
  std::vector<std::string> colours{"blue", "red", "green", "yellow", "lightblue", "pink", "purple", "orange"};
  for (const auto& s : shapes)
    for (const auto& c : colours)
      for (const std::string tail : {".png", "_target.png"}) {
        std::string p = "images/" + s + "/" + s + "_" + c + tail;
        EXPECT_EQ(seen.count(p), 1u) << "not listed: " << p;
      }
  for (const std::string p : {"data/PobbletonDb.sqlite", "sound/Common/ButtonClicked.wav", "sound/Shape/oval.mp3",
                              "images/buttons/play_menu_bg.png", "images/animals/yellow1_right.png"})
    EXPECT_EQ(seen.count(p), 1u) << "not listed: " << p;
}

TEST_F(assets_sdl, EveryImageDecodesWithAlpha) {
  auto images = withSuffix(".png");
  ASSERT_FALSE(images.empty());
  for (const auto& p : images) {
    SDL_Surface* s = IMG_Load(full(p).c_str());
    ASSERT_NE(s, nullptr) << p << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0) << p;
    EXPECT_NE(s->format->Amask, 0u) << p << " has no alpha channel";
    SDL_FreeSurface(s);
  }
}

// Pieces and outlines share one canvas, so an outline always fits its piece.
TEST_F(assets_sdl, OutlinesMatchTheirPiecesInSize) {
  for (const auto& target : withSuffix("_target.png")) {
    std::string piece = target.substr(0, target.size() - std::string("_target.png").size()) + ".png";
    SDL_Surface* a = IMG_Load(full(piece).c_str());
    SDL_Surface* b = IMG_Load(full(target).c_str());
    ASSERT_NE(a, nullptr) << piece;
    ASSERT_NE(b, nullptr) << target;
    EXPECT_EQ(a->w, b->w) << target;
    EXPECT_EQ(a->h, b->h) << target;
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

// Layouts size one image from another's proportions, so these pairs must agree.
TEST_F(assets_sdl, ImagesThatShareProportionsHaveTheSameSize) {
  struct Pair {
    const char* a;
    const char* b;
  };
  const Pair pairs[] = {
      {"buttons/back_button.png", "buttons/next_button.png"},
      {"buttons/home_button.png", "buttons/home_button_slide.png"},
      {"buttons/voice_on_button.png", "buttons/voice_off_button.png"},
      {"buttons/music_on_button.png", "buttons/music_off_button.png"},
      {"buttons/music_on_button.png", "buttons/share.png"},
      {"buttons/music_on_button.png", "buttons/more_apps.png"},
      {"buttons/music_on_button.png", "buttons/rate_us.png"},
      {"animals/orange2_left.png", "animals/orange2_right.png"},
  };
  for (const auto& [a, b] : pairs) {
    SDL_Surface* sa = IMG_Load(full(std::string("images/") + a).c_str());
    SDL_Surface* sb = IMG_Load(full(std::string("images/") + b).c_str());
    ASSERT_NE(sa, nullptr) << a;
    ASSERT_NE(sb, nullptr) << b;
    EXPECT_EQ(sa->w, sb->w) << a << " vs " << b;
    EXPECT_EQ(sa->h, sb->h) << a << " vs " << b;
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
  }
}

TEST_F(assets_sdl, EverySoundDecodes) {
  auto sounds = withSuffix(".mp3");
  auto wavs = withSuffix(".wav");
  sounds.insert(sounds.end(), wavs.begin(), wavs.end());
  ASSERT_FALSE(sounds.empty());
  for (const auto& p : sounds) {
    Mix_Chunk* chunk = Mix_LoadWAV(full(p).c_str());
    ASSERT_NE(chunk, nullptr) << p << ": " << Mix_GetError();
    EXPECT_GT(chunk->alen, 0u) << p;
    Mix_FreeChunk(chunk);
  }
}

TEST_F(assets_sdl, FontOpensUnderBothNamesTheGameUses) {
  std::ifstream in(kRoot / "fonts" / "aliases.txt");
  ASSERT_TRUE(in) << "fonts/aliases.txt missing";
  std::map<std::string, std::string> aliases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "no tab in: " << line;
    aliases[line.substr(0, tab)] = line.substr(tab + 1);
  }
  for (const std::string name : {"Showcard Gothic", "SHOWG.TTF"}) {
    ASSERT_EQ(aliases.count(name), 1u) << name;
    std::string file = "fonts/" + aliases[name];
    EXPECT_EQ(withSuffix(aliases[name]).size(), 1u) << file << " is not in tools/assets.txt";
    TTF_Font* font = TTF_OpenFont(full(file).c_str(), 40);
    ASSERT_NE(font, nullptr) << file << ": " << TTF_GetError();
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(font, "Best Score : 30", &w, &h), 0);
    EXPECT_GT(w, 0);
    TTF_CloseFont(font);
  }
}

TEST(assets_database, HoldsOneRowOfThirtyZeroedStageColumns) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(full("data/PobbletonDb.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM LevelCompleted WHERE rowid=1", -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::vector<std::string> expected;
  for (int world = 1; world <= 3; ++world)
    for (int k = 1; k <= 10; ++k) expected.push_back("Level" + std::to_string(world * 10 + k));
  ASSERT_EQ(sqlite3_column_count(st), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(sqlite3_column_name(st, i), expected[i]);
    EXPECT_EQ(sqlite3_column_int(st, i), 0) << expected[i];
    EXPECT_EQ(sqlite3_column_type(st, i), SQLITE_INTEGER) << expected[i];
  }
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM LevelCompleted", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
