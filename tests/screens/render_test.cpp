// The screens drawn by the real SDL backend (dummy video driver, software renderer),
// checked at a few pixels only a right layout gives, and saved as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game.h"
#include "app/startup.h"
#include "platform/sdl/backend.h"
#include "screens/screens.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace {

using namespace testing_support;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    writeProgressDatabase(documents.file("PobbletonDb.sqlite"));
    writeBytes(documents.file("AppVersion"), "1.1");
    runSql(documents.file("PobbletonDb.sqlite"), "UPDATE LevelCompleted SET Level11='1';");
    pf::sdl::Options o;
    o.fullScreen = false;
    o.windowWidth = 1280;
    o.windowHeight = 800;
    o.resourceDir = POBBLETON_RESOURCE_DIR;
    o.documentsDir = documents.str();
    o.echoConsole = false;
    o.longestFrameWait = std::nullopt;  // each frame shows every picture it draws, however busy the machine
    backend = pf::sdl::Backend::open(o);
    ASSERT_NE(backend, nullptr);
    game = std::make_unique<game::Game>(backend->platform());
    screens::registerScreens(*game);
    game::startUp(*game);
    backend->frame(0);
    frames = documents.file("frames") + "/";
  }
  void TearDown() override { game.reset(); }

  pf::Platform& p() { return backend->platform(); }
  void show(const std::string& scene) {
    p().scenes.gotoScene(scene);
    backend->frame(0);
  }
  // How many pixels in a content box are within `tolerance` of a colour.
  int count(const pf::sdl::Pixels& px, const pf::Rect& box, int r, int g, int b, int tolerance = 24) {
    pf::Point a = backend->contentToOutput({box.left, box.top}), z = backend->contentToOutput({box.right(), box.bottom()});
    int n = 0;
    for (int y = int(a.y); y < int(z.y); ++y)
      for (int x = int(a.x); x < int(z.x); ++x) {
        auto c = px.at(x, y);
        n += std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
      }
    return n;
  }
  // The box of the first visible object drawing `text`.
  pf::Rect textBox(const std::string& text) {
    pf::Rect out;
    std::function<void(const pf::DisplayObject&)> visit = [&](const pf::DisplayObject& o) {
      if (o.kind == pf::Kind::Text && o.text == text && p().display.effectivelyVisible(o.id) && out.width == 0)
        out = p().display.bounds(o.id);
      for (const auto& c : o.children) visit(*c);
    };
    visit(*p().display.find(p().display.root()));
    return out;
  }

  TempDir documents;
  std::unique_ptr<pf::sdl::Backend> backend;
  std::unique_ptr<game::Game> game;
  std::string frames;
};

TEST_F(RenderTest, MainMenuStageMenuPauseOverlayAndLevelComplete) {
  // The menu: the title in its red where the layout puts it.
  pf::sdl::Pixels menu = backend->capture();
  pf::Rect title = textBox("Pobbleton");
  ASSERT_GT(title.width, 0);
  EXPECT_GT(count(menu, title, 212, 46, 56), 200) << "the title's colour where the title stands";
  EXPECT_TRUE(backend->savePng(frames + "menu.png"));

  // The colour world's menu: stage 1 completed has a white number, stage 2 a black one.
  show("Stage1Menu");
  pf::sdl::Pixels stages = backend->capture();
  EXPECT_GT(count(stages, textBox("1"), 255, 255, 255, 8), 20) << "white number on a completed stage";
  EXPECT_EQ(count(stages, textBox("2"), 255, 255, 255, 8), 0);
  EXPECT_GT(count(stages, textBox("2"), 0, 0, 0, 8), 20);
  EXPECT_TRUE(backend->savePng(frames + "stage-menu.png"));

  // The pause overlay over a stage stand-in (a blank scene with its level code).
  struct Blank : pf::Scene {};
  p().scenes.add("Stage12", [] { return std::make_unique<Blank>(); });
  game->globals.currentLevel = "2";
  show("Stage12");
  p().scenes.showOverlay("PauseScreen", pf::SceneEffect::fade(400));
  backend->frame(0);
  p().advance(400);
  pf::sdl::Pixels pause = backend->capture();
  EXPECT_GT(count(pause, textBox("PAUSED"), 255, 207, 11), 50);
  EXPECT_GT(count(pause, textBox("LEVEL 2"), 255, 255, 255, 8), 20);
  EXPECT_TRUE(backend->savePng(frames + "pause.png"));

  show("LevelComplete");
  p().advance(900);
  pf::sdl::Pixels complete = backend->capture();
  EXPECT_GT(count(complete, textBox("COMPLETE!"), 255, 207, 11), 50);
  EXPECT_GT(count(complete, textBox("LEVEL 2"), 255, 255, 255, 8), 20);
  EXPECT_TRUE(backend->savePng(frames + "level-complete.png"));
}

}  // namespace
