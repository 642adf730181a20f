// A machine short of threads, memory or descriptors: a picture whose decoding
// thread cannot start is decoded where it is drawn; one that finds no memory
// is not drawn, says so, and is tried again at the next screen, as is one that
// finds no descriptor; the game goes on. A read refused once for want of
// descriptors is asked again at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop_game.h"
#include "opened_backend.h"
#include "app/progress_store.h"
#include "platform/core/files.h"
#include "platform/sdl/images.h"
#include "platform/sdl/picture_decode.h"
#include "platform/headless/headless.h"
#include "scarce.h"
#include "tests/app/progress_files.h"
#include "test_assets.h"
#include "whole_game.h"

namespace pf::sdl {
namespace {

namespace fs = std::filesystem;

bool anyLine(const Console& console, const std::function<bool(const std::string&)>& says) {
  for (const auto& line : console.lines())
    if (says(line)) return true;
  return false;
}
bool saysOf(const Console& console, const std::string& what, const std::string& why) {
  return anyLine(console, [&](const std::string& l) {
    return l.find(what) != std::string::npos && l.find(why) != std::string::npos;
  });
}

// The window's pixel at a content point.
Pixels::Rgba shownAt(Backend& b, Point content) {
  Pixels frame = b.capture();
  Point o = b.contentToOutput(content);
  return frame.at(int(o.x), int(o.y));
}

class ScarcePictures : public ::testing::Test {
 protected:
  // `adjust` changes the backend's options as OpenedBackend takes it.
  explicit ScarcePictures(const std::function<void(Options&)>& adjust = {}) : opened{"scarce", 640, 400, adjust} {}
  void SetUp() override {
    ASSERT_NE(opened.backend, nullptr) << SDL_GetError();
    p().setContentSize(1280, 800);
    ASSERT_TRUE(test::writePng(opened.assets.root / "images" / "big.png", 1024, 1024, 0x00FF00));
    showOnANewScreen("images/green.png", 50);  // the start's first frame is behind us
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  // A screen of its own showing `path` in the middle, in place of the one before.
  ObjectId showOnANewScreen(const std::string& path, float size = 300) {
    if (screen_) p().display.remove(screen_);
    screen_ = p().display.newGroup(p().display.root());
    ObjectId picture = p().display.newImage(screen_, path, size, size);
    p().display.find(picture)->setPosition(640, 400);
    b().frame(33);
    return picture;
  }
  // Frames of game time until `done`, at most `ms` of them.
  void playUntil(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms && !done(); t += 33) b().frame(33);
  }
  int linesOf(const std::string& what) {
    const auto& lines = p().console.lines();
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
  }
  test::OpenedBackend opened;
  ObjectId screen_;
};

// A decoder's read that hangs, as on a stalled disk, under the game's own wait
// of a frame for its pictures.
class ScarcePicturesStalledDisk : public ScarcePictures {
 protected:
  ScarcePicturesStalledDisk() : ScarcePictures([](Options& o) { o.longestFrameWait = Options{}.longestFrameWait; }) {}
};

TEST_F(ScarcePictures, WithNoThreadToBeHadAPictureDecodesWhereItIsDrawn) {
  test::NoThreads none;
  showOnANewScreen("images/red.png");
  EXPECT_GT(shownAt(b(), {640, 400}).r, 200) << "the picture is not drawn";
}

TEST_F(ScarcePictures, WithNoMemoryForItAPictureIsNotDrawnSaysWhyAndComesAtTheNextScreen) {
  {
    test::NoBigAllocations none(512 * 1024);  // its pixels take four megabytes
    showOnANewScreen("images/big.png");
  }
  EXPECT_LT(shownAt(b(), {640, 400}).g, 100) << "drawn with no memory for its pixels";
  EXPECT_TRUE(saysOf(p().console, "images/big.png", std::strerror(ENOMEM)));
  showOnANewScreen("images/big.png");
  EXPECT_GT(shownAt(b(), {640, 400}).g, 200) << "not tried again at the next screen";
}

TEST_F(ScarcePictures, WithNoMemoryForItsHalfSizeCopyAShrinkingPictureIsScaledFromItsOwnPixels) {
  ObjectId picture = showOnANewScreen("images/big.png", 600);
  {
    test::NoBigAllocations none(512 * 1024);  // the half-size copy takes a megabyte
    for (float size : {500.0f, 400.0f, 300.0f}) {
      p().display.find(picture)->width = p().display.find(picture)->height = size;
      b().frame(33);
    }
  }
  EXPECT_GT(shownAt(b(), {640, 400}).g, 200) << "a picture shrinking with no memory to spare is not drawn";
  EXPECT_TRUE(saysOf(p().console, "big.png", std::strerror(ENOMEM)));
}

TEST_F(ScarcePictures, WithNoMemoryToScaleItAPictureIsKeptWholeAndScaledWhereDrawn) {
  const std::string big = (opened.assets.root / "images" / "big.png").string();
  DecodedPicture d;
  {
    test::NoBigAllocations none(16 * 1024, /*sdlToo=*/false);  // the scaler's tables, not the pixels
    d = decodePicture(big, 3000, 3000);
  }
  EXPECT_TRUE(d.surface) << d.error;
  EXPECT_FALSE(d.scaled) << "a copy scaled only in part";
}

// On the worker that decodes it, no memory for the decoder's own state, or for
// the words saying why a picture is refused: the picture is left out with a
// line, the game goes on, and a picture refused for want of memory comes once
// there is memory again.
TEST_F(ScarcePictures, AnAllocationRefusedInsideTheDecodeLeavesThePictureOutAndTheGameGoesOn) {
  const fs::path images = opened.assets.root / "images";
  ASSERT_TRUE(test::writePng(images / "tiny.png", 8, 8, 0xFF0000));
  ASSERT_LT(fs::file_size(images / "tiny.png"), 200u) << "its bytes must fit where its decoder's state does not";
  fs::copy_file(images / "tiny.png", images / "long.png");
  std::ofstream(images / "long.png", std::ios::app) << std::string(2 << 20, 'x');  // more than 8 x 8 pixels can need
  const struct Case {
    const char* name;
    const char* path;
    std::size_t most;  // bytes an allocation on a worker may take
    bool comesBack;
  } cases[] = {
      {"no memory for the decoder", "images/tiny.png", 200, true},
      {"no memory to say why it is refused", "images/long.png", 64, false},
  };
  auto shown = [&] { return shownAt(b(), {640, 400}).r > 200; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      test::NoBigAllocationsOnWorkers none(c.most);
      showOnANewScreen(c.path);
    }
    EXPECT_TRUE(saysOf(p().console, std::string("Cannot load image ") + c.path, std::strerror(ENOMEM)));
    EXPECT_FALSE(shown()) << "drawn with no memory to decode it";
    playUntil(shown, 1000);
    EXPECT_EQ(shown(), c.comesBack);
  }
}

// Every file the game opens fails as when every descriptor the process may
// have is taken, as under `ulimit -n`. Taken for real, they would be missing to
// the sanitizers too: UBSan needs one to look at an object it has not seen
// before, and with none free calls a sound object bad.
class NoDescriptors {
 public:
  NoDescriptors() { test::failOpens("", EMFILE, 1 << 30); }
  ~NoDescriptors() { test::failOpens("", 0, 0); }
  NoDescriptors(const NoDescriptors&) = delete;
  NoDescriptors& operator=(const NoDescriptors&) = delete;
};

// Refused for want of descriptors (its size unknown yet, or known from a screen
// before) or of memory: nothing is drawn and one line says why, however often
// it is asked for again; once they are to be had it comes on its own screen.
TEST_F(ScarcePictures, APictureRefusedForWantOfResourcesIsSaidOnceAndComesWhileItsScreenShows) {
  const struct Case {
    const char* name;
    const char* path;
    bool sizeKnown, memory;
  } cases[] = {
      {"no descriptor, its size unknown yet", "images/red.png", false, false},
      {"no descriptor, its size known from a screen before", "images/green.png", true, false},
      {"no memory for its pixels", "images/big.png", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sizeKnown) showOnANewScreen("images/red.png");  // green's pixels go
    {
      std::optional<NoDescriptors> noDescriptors;
      std::optional<test::NoBigAllocations> noMemory;
      if (c.memory)
        noMemory.emplace(512 * 1024);  // its pixels take four megabytes
      else
        noDescriptors.emplace();
      showOnANewScreen(c.path);
      playUntil([] { return false; }, 2000);
    }
    auto shown = [&] {
      Pixels::Rgba at = shownAt(b(), {640, 400});
      return at.r + at.g > 200;
    };
    EXPECT_TRUE(saysOf(p().console, std::string("Cannot load image ") + c.path,
                       c.memory ? std::strerror(ENOMEM) : "Too many open files"));
    EXPECT_EQ(linesOf(std::string("Cannot load image ") + c.path), 1) << "asked for again, it is said once";
    EXPECT_FALSE(shown()) << "drawn with nothing to draw it from";
    playUntil(shown, 1000);
    EXPECT_TRUE(shown()) << "not asked for again while its screen shows";
  }
}

TEST_F(ScarcePictures, AReadRefusedOnceForWantOfDescriptorsIsAskedAgainAtOnce) {
  test::failOpens("images/red.png", EMFILE, 1);
  showOnANewScreen("images/red.png");
  EXPECT_GT(shownAt(b(), {640, 400}).r, 200);
  EXPECT_FALSE(saysOf(p().console, "images/red.png", "Too many open files"));
}

TEST_F(ScarcePicturesStalledDisk, AFrameDoesNotWaitForADecodeThatHangsAndThePictureComesWhenItEnds) {
  {
    test::HeldOpens stalled("images/red.png", 1);  // its header is read; the decoder's read hangs
    showOnANewScreen("images/red.png");
    EXPECT_LT(shownAt(b(), {640, 400}).r, 100);
  }
  // The decode ends on its worker in its own time: frames go on, paced, until it shows.
  b().runFrames(300, [&] { return shownAt(b(), {640, 400}).r > 200; });
  EXPECT_GT(shownAt(b(), {640, 400}).r, 200) << "a picture that came late is not drawn";
}

TEST_F(ScarcePicturesStalledDisk, AScreenWithADecodeThatHangsShowsWithinASecondAndAHalfAndWaitsForItOnce) {
  using std::chrono::steady_clock;
  test::HeldOpens stalled("images/red.png", 1);
  steady_clock::time_point began = steady_clock::now();
  showOnANewScreen("images/red.png");  // this frame waits for it, then draws without it
  EXPECT_LT(steady_clock::now() - began, std::chrono::milliseconds(1500)) << "the child waits that long for the screen";
  EXPECT_FALSE(b().lastChange().none()) << "the screen is not presented";
  began = steady_clock::now();
  for (int f = 0; f < 10; ++f) b().frame(33);
  EXPECT_LT(steady_clock::now() - began, std::chrono::milliseconds(1500)) << "every frame waits for it again";
}

TEST_F(ScarcePicturesStalledDisk, TheGameEndsWhileADecoderHangs) {
  test::HeldOpens stalled("images/red.png", 1);
  showOnANewScreen("images/red.png");
  ASSERT_TRUE(stalled.holdsOne(std::chrono::seconds(20))) << "the decoder never reached its read";
  // An end that waits for the decoder after all has it let go, and fails here rather than hanging.
  std::promise<void> ended;
  std::thread letGo([&stalled, done = ended.get_future()] {
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) stalled.release();
  });
  const auto began = std::chrono::steady_clock::now();
  opened.backend.reset();  // as the game's end does: it returns, the decoder still held
  const auto took = std::chrono::steady_clock::now() - began;
  const bool stillHeld = stalled.holdsOne(std::chrono::milliseconds(0));
  ended.set_value();
  letGo.join();
  EXPECT_LT(took, std::chrono::seconds(2)) << "the game's end waits for a decoder that hangs";
  EXPECT_TRUE(stillHeld) << "the decoder was let go before the game ended";
}

TEST(ScarceFiles, AReadThatFindsNoDescriptorSaysWhy) {
  test::TestAssets scratch("scarce-files");
  const std::string file = (scratch.root / "images" / "red.png").string();
  for (int error : {EMFILE, ENFILE, ENOMEM}) {
    test::failOpens("red.png", error, 1000);
    errno = 0;
    EXPECT_FALSE(Files::readBytes(file, 1 << 20));
    EXPECT_EQ(errno, error);
    EXPECT_TRUE(Files::forWantOfResources(errno));
  }
  test::failOpens("red.png", ENOENT, 1);
  EXPECT_FALSE(Files::readBytes(file, 1 << 20));
  EXPECT_FALSE(Files::forWantOfResources(errno)) << "a missing file is no want of resources";
  test::failOpens("", 0, 0);
  EXPECT_TRUE(Files::readBytes(file, 1 << 20));
}

TEST_F(ScarcePictures, APipeNobodyWritesToIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((opened.assets.root / "images" / "pipe.png").c_str(), 0600), 0);
  showOnANewScreen("images/pipe.png");
  EXPECT_TRUE(saysOf(p().console, "Cannot load image images/pipe.png", "not a regular file"));
}

// The sound worker finds no memory to read a sound into: that sound fails,
// saying why, and the game goes on with the sounds after it.
TEST(ScarceSounds, ASoundWithNoMemoryToReadItIntoFailsSayingWhyAndTheNextPlays) {
  test::OpenedBackend opened{"scarce-sound", 320, 200};
  ASSERT_NE(opened.backend, nullptr) << SDL_GetError();
  Platform& p = opened.p();
  ASSERT_TRUE(test::writeWav(opened.assets.root / "sound" / "long.wav", 3000));  // some 130 kB
  SoundHandle unread;
  {
    test::NoBigAllocations none(64 * 1024, /*sdlToo=*/false);
    unread = p.audio.load("sound/long.wav");
    opened.backend->audio().waitUntilLoaded();
  }
  EXPECT_FALSE(p.audio.play(unread, 3));
  EXPECT_TRUE(saysOf(p.console, "Cannot decode sound sound/long.wav", std::strerror(ENOMEM)));
  bool finished = false;
  ASSERT_TRUE(p.audio.play(p.audio.load("sound/beep.wav"), 2, 0, [&](bool f) { finished = f; }));
  opened.backend->runFrames(150, [&] { return finished; });
  EXPECT_TRUE(finished);
}

// The progress template, read at the first start or to replace a damaged copy:
// refused once, it is asked again at once; refused throughout the start, the next
// reading copies it, and what the child completed meanwhile lands in the file.
TEST(ScarceFiles, TheTemplateReadRefusedIsAskedAgainAtOnceAndAtTheNextReading) {
  const struct Case {
    const char* name;
    bool damagedCopy;
    int failures;
  } cases[] = {
      {"first start, refused once", false, 1},
      {"first start, refused throughout", false, 1000},
      {"damaged copy, refused throughout", true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int failures = c.failures;
    test::TestAssets scratch("scarce-template");
    if (c.damagedCopy) {
      testing_support::writeBytes((scratch.documents / "AppVersion").string(), "1.1");
      testing_support::writeBytes((scratch.documents / "PobbletonDb.sqlite").string(), std::string(4096, 'x'));  // no database
    }
    test::failOpens("data/PobbletonDb.sqlite", EMFILE, failures);
    headless::Rig rig(POBBLETON_RESOURCE_DIR, scratch.documents.string());
    auto game = test::startWholeGame(rig.p());
    const bool copiedAtStart =
        !anyLine(rig.p().console, [](const std::string& l) { return l.rfind("DATABASE COPY FAILED", 0) == 0; });
    EXPECT_EQ(copiedAtStart, failures == 1);
    if (!copiedAtStart) {
      EXPECT_TRUE(saysOf(rig.p().console, "DATABASE COPY FAILED: cannot read the template", "Too many open files"));
    }
    test::failOpens("", 0, 0);  // the system has descriptors to spare again
    game->db->markCompleted("1");
    EXPECT_TRUE(game->db->isCompleted("1"));
    EXPECT_EQ(testing_support::querySql((scratch.documents / "PobbletonDb.sqlite").string(), "SELECT Level11 FROM LevelCompleted"), "1");
    EXPECT_EQ(Files::readBytes((scratch.documents / "AppVersion").string(), 16), std::optional<std::string>("1.1"));
    if (c.damagedCopy) {
      EXPECT_TRUE(fs::exists(scratch.documents / "PobbletonDb.damaged-1.sqlite"));
    }
  }
}

TEST(ScarceGame, WithNoThreadsOrNoMemoryToSpareTheChildPlaysIntoTheColourWorldAndBack) {
  test::DesktopGame g("scarce-game");
  ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
  g.frames(10);
  test::NoThreads noThreads;
  test::NoBigAllocations noMemory(256 * 1024);
  g.playIntoStage11AndHome();
}

// A screen entered while no picture can be opened, as with no descriptor free:
// once they can be again, it is drawn as the same screen entered with every
// picture at hand, and the child can leave it.
struct Entering {
  const char* name;
  std::vector<std::pair<const char*, const char*>> before;  // clicks that lead to the screen
  std::pair<const char*, const char*> enter, leave;
  const char* screen;
  const char* next;
};
void PrintTo(const Entering& e, std::ostream* os) { *os << e.name; }

std::vector<Entering> enterings() {
  return {
      {"MainMenu", {{"Menu", "COLOR"}}, {"Stage1Menu", "Back"}, {"Menu", "COLOR"}, "Menu", "Stage1Menu"},
      {"WorldMenu", {}, {"Menu", "COLOR"}, {"Stage1Menu", "1"}, "Stage1Menu", "Stage11"},
      {"Stage", {{"Menu", "COLOR"}}, {"Stage1Menu", "1"}, {"Stage11", "PAUSE"}, "Stage11", "PauseScreen"},
  };
}

// Where everything the current screen shows stands, and which it draws from what picture.
std::vector<std::string> layoutOf(test::DesktopGame& g) {
  std::vector<std::string> out;
  Scene* s = g.p().scenes.find(g.p().scenes.currentName());
  if (!s) return out;
  g.visit(s->view(), [&](const DisplayObject& o) {
    Rect r = g.p().display.bounds(o.id);
    char at[96];
    std::snprintf(at, sizeof at, " %.1f,%.1f %.1fx%.1f%s", r.left, r.top, r.width, r.height, o.button ? " button" : "");
    out.push_back((o.kind == Kind::Image ? o.image : o.name) + at);
  });
  return out;
}

class ScarceScreens : public ::testing::TestWithParam<Entering> {
 protected:
  // The screen as it shows a second after it was entered, pictures refused or not.
  Pixels enter(test::DesktopGame& g, bool refused) {
    const Entering& e = GetParam();
    g.frames(10);
    for (const auto& [scene, id] : e.before) {
      g.click(scene, id);
      g.frames(20);
    }
    if (refused) test::failOpens(".png", EMFILE, 1 << 30);
    g.click(e.enter.first, e.enter.second);
    g.frames(10);
    test::failOpens("", 0, 0);
    g.frames(20);
    return g.b().capture();
  }
  void TearDown() override { test::failOpens("", 0, 0); }
};

TEST_P(ScarceScreens, AScreenEnteredWithNoPictureToBeOpenedIsDrawnWholeOnceTheyCanBeAndCanBeLeft) {
  const Entering& e = GetParam();
  test::DesktopGame whole("scarce-screens-whole"), refused("scarce-screens-refused");
  ASSERT_NE(whole.opened.backend, nullptr) << SDL_GetError();
  ASSERT_NE(refused.opened.backend, nullptr) << SDL_GetError();
  const Pixels expected = enter(whole, false), shown = enter(refused, true);
  ASSERT_EQ(refused.p().scenes.currentName(), e.screen);
  EXPECT_TRUE(saysOf(refused.p().console, "Cannot load image", "Too many open files")) << "no picture was refused";
  EXPECT_EQ(layoutOf(refused), layoutOf(whole)) << "laid out otherwise than had its pictures come at once";
  // A picture that came later may have been scaled otherwise, not drawn elsewhere or left out.
  ASSERT_EQ(shown.argb.size(), expected.argb.size());
  int far = 0;
  Point firstFar;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      Pixels::Rgba a = shown.at(x, y), b = expected.at(x, y);
      if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 96 && far++ == 0)
        firstFar = {float(x), float(y)};
    }
  EXPECT_EQ(far, 0) << "drawn otherwise, first at " << firstFar.x << "," << firstFar.y;
  refused.click(e.leave.first, e.leave.second);
  refused.frames(20);
  EXPECT_TRUE(refused.p().scenes.currentName() == e.next || refused.p().scenes.overlayName() == e.next)
      << "the child cannot leave " << e.screen;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScarceScreens, ::testing::ValuesIn(enterings()),
                         [](const ::testing::TestParamInfo<Entering>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pf::sdl
