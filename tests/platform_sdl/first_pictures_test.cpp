// The pictures a start shows first are remembered for the next start, which
// decodes and scales them before its window opens: that start must still draw
// exactly what it would have drawn without them, and the list must never lead
// outside the game's own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "opened_backend.h"
#include "platform/sdl/first_pictures.h"

namespace pf::sdl {
namespace {

TEST(FirstPicturesList, KeepsOnlyPicturesBelowTheResourcesAtSaneSizes) {
  struct Case {
    const char* line;
    bool kept;
  };
  const Case cases[] = {
      {"images/Common/Home_Bg_Iphone.png 1280x800", true},
      {"images/buttons/share.png 78x78\r", true},  // written on another system
      {"images/a.png", false},                     // no size
      {"images/a.png 0x10", false},
      {"images/a.png -5x10", false},
      {"images/a.png 10x", false},
      {"images/a.png 10x10x10", false},
      {"images/a.png 9000x10", false},
      {"/etc/passwd 10x10", false},
      {"../outside.png 10x10", false},
      {"images/../../outside.png 10x10", false},
      {"images/./a.png 10x10", false},
      {"images//a.png 10x10", false},
      {"images\\a.png 10x10", false},
      {"C:/a.png 10x10", false},
      {"images/a b.png 10x10", false},
      {"images/\x01.png 10x10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<DrawnPicture> list = FirstPictures::parse(std::string(c.line) + "\n");
    EXPECT_EQ(list.size(), c.kept ? 1u : 0u);
  }
  std::vector<DrawnPicture> sized = FirstPictures::parse("images/a.png 12x34\nimages/a.png 56x78\n");
  ASSERT_EQ(sized.size(), 1u) << "a picture is listed once";
  EXPECT_EQ(sized[0], (DrawnPicture{"images/a.png", 12, 34}));

  std::string many;
  for (int i = 0; i < 200; ++i) many += "images/p" + std::to_string(i) + ".png 10x10\n";
  EXPECT_EQ(FirstPictures::parse(many).size(), 64u) << "a first screen's worth at most";
  EXPECT_TRUE(FirstPictures::parse(many + std::string(20000, 'x')).empty()) << "no list of ours is that long";
  EXPECT_EQ(FirstPictures::parse("images/a.png 4000x4000\nimages/b.png 8x8\n").size(), 1u)
      << "no more pixels scaled ahead than two big screens hold";
}

class FirstPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto images = assets.root / "images";
    ASSERT_TRUE(test::writeGradient(images / "back.png", 1600, 1000));
    ASSERT_TRUE(test::writeDisc(images / "disc.png", 400, 0x3050F0));
    ASSERT_TRUE(test::writePng(images / "panel.png", 300, 200, 0x30C060));
    ASSERT_TRUE(test::writePng(images / "unused.png", 64, 64, 0xFFFFFF));
  }
  std::unique_ptr<Backend> open() {
    Options o;
    o.fullScreen = false;
    o.windowWidth = 1280;
    o.windowHeight = 800;
    o.resourceDir = assets.root.string();
    o.documentsDir = assets.documents.string();
    o.echoConsole = false;
    o.longestFrameWait = std::nullopt;  // each frame shows every picture it draws, however busy the machine
    return Backend::open(o);
  }
  // A background shrunk to the frame, a disc at half its size and faded, a
  // panel at its own size: the first frame of a menu, in short.
  static void build(Platform& p) {
    p.setContentSize(1280, 800);
    ObjectId root = p.display.root();
    p.display.find(p.display.newImage(root, "images/back.png", 1280, 800))->setPosition(640, 400);
    DisplayObject* disc = p.display.find(p.display.newImage(root, "images/disc.png", 200, 200));
    disc->setPosition(300, 300);
    disc->alpha = 0.6f;
    p.display.find(p.display.newImage(root, "images/panel.png"))->setPosition(900, 500);
  }
  std::string list() const {
    std::ifstream in(assets.documents / FirstPictures::kFileName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  test::TestAssets assets{"first-pictures"};
};

TEST_F(FirstPicturesTest, ASecondStartDrawsItsFirstFramesAsTheFirstDidAndListsWhatItDrew) {
  std::vector<Pixels> before;
  {
    auto first = open();
    ASSERT_NE(first, nullptr) << SDL_GetError();
    build(first->platform());
    for (int frame = 0; frame < 3; ++frame) before.push_back(first->capture());
  }
  const std::string written = list();
  for (const char* picture : {"images/back.png 1280x800\n", "images/disc.png 200x200\n", "images/panel.png 300x200\n"})
    EXPECT_NE(written.find(picture), std::string::npos) << picture << " in:\n" << written;

  // What the list names but the next start does not show, and lines that lead
  // out of the resources, change nothing it draws.
  {
    std::ofstream out(assets.documents / FirstPictures::kFileName, std::ios::app);
    out << "images/unused.png 64x64\n../outside.png 64x64\nimages/../outside.png 32x32\n";
  }
  auto second = open();
  ASSERT_NE(second, nullptr) << SDL_GetError();
  build(second->platform());
  // The second frame draws the resting pictures from copies, made from what was scaled ahead.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame + 1);
    Pixels now = second->capture();
    ASSERT_EQ(now.argb.size(), before[std::size_t(frame)].argb.size());
    EXPECT_TRUE(now.argb == before[std::size_t(frame)].argb);
  }
  EXPECT_EQ(list(), written) << "the list names what this start drew, and nothing else";
}

TEST_F(FirstPicturesTest, AListThatCannotBeWrittenSaysSoAndTheGameGoesOn) {
  std::filesystem::remove_all(assets.documents);
  std::ofstream(assets.documents.string()) << "a file where the documents directory would be";
  auto backend = open();
  ASSERT_NE(backend, nullptr) << SDL_GetError();
  build(backend->platform());
  Pixels frame = backend->capture();
  EXPECT_GT(frame.at(550, 400).r + frame.at(550, 400).g, 0) << "the frame shows";
  const auto& lines = backend->platform().console.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Cannot write", 0) == 0; }),
            1) << "one line says why";
}

}  // namespace
}  // namespace pf::sdl
