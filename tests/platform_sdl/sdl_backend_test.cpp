// Smoke tests of the SDL backend under the dummy video and audio drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "opened_backend.h"
#include "platform/sdl/backend.h"
#include "test_assets.h"

namespace pf::sdl {
namespace {

using Opened = test::OpenedBackend;

// Checks how content coordinates map to the window and back, then drives a live backend from
// outside: queued SDL events go in, and touches, captured pixels, console lines and sound
// callbacks are compared with worked values. The fixture opens a new backend for each of its
// tests, with a square window around wider content, so a forgotten scale or bar offset changes the
// numbers. Events and sound ends arrive only while the loop is pumped, so tests queue or start
// something first, run frames, then look. Checks that depend on a font or an MP3 come last in
// their test and are skipped when the asset is absent.
TEST(SdlLetterbox, FitsCentresAndMapsBack) {
  struct Case {
    float cw, ch, ow, oh;
    float scale, offsetX, offsetY;
  };
  const Case cases[] = {
      {1280, 800, 1000, 1000, 1000.0f / 1280, 0, 187.5f},  // bars top and bottom
      {1280, 800, 2000, 800, 1, 360, 0},                  // bars left and right
      {1280, 800, 640, 400, 0.5f, 0, 0},                  // exact fit
      {0, 0, 640, 400, 1, 0, 0},                          // no content size yet: the output itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cw << "x" << c.ch << " in " << c.ow << "x" << c.oh);
    // The smaller of the two ratios wins. For 1280x800 in 1000x1000 they are 0.78125 and 1.25, so
    // the content is 625 high and half of the remaining 375 gives the offset 187.5.
    Letterbox box = Letterbox::fit(c.cw, c.ch, c.ow, c.oh);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_FLOAT_EQ(box.offsetX, c.offsetX);
    EXPECT_FLOAT_EQ(box.offsetY, c.offsetY);
    // Content point (10, 20) is mapped forward by hand, so toContent is tested against the formula
    // and not against another method of Letterbox.
    Point back = box.toContent(Point{box.offsetX + 10 * box.scale, box.offsetY + 20 * box.scale});
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 20, 1e-3);
  }
}

class SdlBackendTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the bodies may dereference the
  // backend without a check of their own. The content size must be set before any coordinates are
  // compared, as the expected values assume 1280x800.
  void SetUp() override {
    ASSERT_NE(opened.backend, nullptr) << SDL_GetError();
    opened.p().setContentSize(1280, 800);
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  Opened opened{"sdl", 1000, 1000};
};

TEST_F(SdlBackendTest, OpensWindowedWithDesktopDeviceAndServices) {
  DeviceInfo info = p().system.device();
  EXPECT_EQ(info.platformName, SDL_GetPlatform());
  EXPECT_EQ(info.model, "Desktop");
  EXPECT_EQ(info.pixelWidth, 1000);
  EXPECT_EQ(info.pixelHeight, 1000);
  EXPECT_FALSE(p().system.canShowSharePopup("twitter"));
  // Nothing is asserted about the alert: the call only has to return, since a dialog waiting for
  // an answer would hang the test.
  p().system.showAlert("Title", "No dialog can show under the dummy driver", "OK");
  p().system.setIdleTimerDisabled(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(b().rendererName().empty());
}

TEST_F(SdlBackendTest, MouseAndFingerReachContentThroughLetterboxOnce) {
  std::vector<TouchEvent> got;
  // A fully transparent pad, centred at (640, 400), covers the content from corner to corner, so a
  // touch that gets through lands on it wherever it falls. It also shows that alpha 0 does not
  // stop an object from being touched.
  ObjectId pad = p().display.newRoundedRect(p().display.root(), 1280, 800, 0, Color{0, 0, 0, 0});
  p().display.find(pad)->setPosition(640, 400);
  p().display.find(pad)->onTouch = [&got](const TouchEvent& e) {
    got.push_back(e);
    return true;
  };
  auto mouse = [](Uint32 type, int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      // SDL_Event is a union, so only the member that matches the type is filled. The left button
      // is marked as held in every motion, even in the case without a press; what makes that one
      // no touch is that no button-down event came before it.
      e.motion.which = which, e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.which = which, e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
    }
    return e;
  };
  auto finger = [](Uint32 type, float x, float y, SDL_TouchID touch) {
    SDL_Event e{};
    e.type = type;
    // SDL gives finger positions as fractions of the window, not pixels: (0.5, 0.25) is pixel
    // (500, 250), which maps to content (640, 80) because (250 - 187.5) / 0.78125 = 80.
    e.tfinger.touchId = touch, e.tfinger.fingerId = 3, e.tfinger.x = x, e.tfinger.y = y;
    return e;
  };
  // Window 1000x1000 shows 1280x800 at 0.78125 with 187.5-pixel bars top and bottom.
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<TouchPhase> phases;
    Point last;
  };
  // The last mouse point shows the mapping applied once: 750 / 0.78125 = 960 and (700 - 187.5) /
  // 0.78125 = 656. SDL can synthesise mouse events from touches and the reverse, marked by special
  // ids; were these copies let through, one tap would count twice.
  const Case cases[] = {
      {"mouse click",
       {mouse(SDL_MOUSEBUTTONDOWN, 250, 500, 0), mouse(SDL_MOUSEMOTION, 500, 500, 0),
        mouse(SDL_MOUSEBUTTONUP, 750, 700, 0)},
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended},
       Point{960, 656}},
      {"finger tap", {finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7), finger(SDL_FINGERUP, 0.5f, 0.25f, 7)},
       {TouchPhase::Began, TouchPhase::Ended}, Point{640, 80}},
      {"mouse copied from a finger is dropped",
       {mouse(SDL_MOUSEBUTTONDOWN, 250, 500, SDL_TOUCH_MOUSEID), mouse(SDL_MOUSEBUTTONUP, 250, 500, SDL_TOUCH_MOUSEID)},
       {}, Point{}},
      {"finger copied from the mouse is dropped",
       {finger(SDL_FINGERDOWN, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), finger(SDL_FINGERUP, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
       {}, Point{}},
      {"motion with no button down is no touch", {mouse(SDL_MOUSEMOTION, 500, 500, 0)}, {}, Point{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    got.clear();
    // Taken by value because SDL_PushEvent wants a non-const pointer; SDL copies the event into
    // its queue, so the loop variable may go away.
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    b().pumpEvents();
    // Fatal, because the loop below indexes the expected phases by the number of touches received.
    ASSERT_EQ(got.size(), c.phases.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].phase, c.phases[i]) << i;
    if (got.empty()) continue;
    EXPECT_NEAR(got.back().point.x, c.last.x, 0.01);
    EXPECT_NEAR(got.back().point.y, c.last.y, 0.01);
  }
  Point first = b().windowToContent(Point{250, 500});
  EXPECT_NEAR(first.x, 320, 0.01);
  EXPECT_NEAR(first.y, 400, 0.01);
}

TEST_F(SdlBackendTest, DrawsImagesTextAndRoundedRectsWhereTheyBelong) {
  ObjectId root = p().display.root();
  ObjectId red = p().display.newImage(root, "images/red.png");
  p().display.find(red)->setPosition(200, 200);
  ObjectId faded = p().display.newImage(root, "images/red.png");
  p().display.find(faded)->setPosition(200, 400);
  p().display.find(faded)->alpha = 0.5f;
  ObjectId big = p().display.newImage(root, "images/green.png");
  p().display.find(big)->setPosition(640, 200);
  p().display.find(big)->setScale(2);
  // With radius 60 and centre (1000, 600) the card spans 850 to 1150 by 500 to 700. The corner
  // probe (853, 503) lies about 81 from the corner circle's centre (910, 560), so it is outside
  // the curve though inside the box.
  ObjectId card = p().display.newRoundedRect(root, 300, 200, 60, Color{0, 0, 1, 1});
  p().display.find(card)->setPosition(1000, 600);
  ObjectId label = p().display.newText(root, "Hello", "Showcard Gothic", 80, Color{1, 1, 0, 1});
  p().display.find(label)->setPosition(400, 650);

  Pixels frame;
  // The second frame draws resting pictures from their scaled copies: same pixels.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(::testing::Message() << "frame " << pass + 1);
    frame = b().capture();
    ASSERT_EQ(frame.width, 1000);
    ASSERT_EQ(frame.height, 1000);
    // Probes are given in content units and truncated to a pixel: (200, 200) becomes (156.25,
    // 343.75), read at (156, 343). They keep a few units away from edges, so rounding cannot
    // change the answer.
    auto at = [&](float cx, float cy) {
      Point o = b().contentToOutput(Point{cx, cy});
      return frame.at(int(o.x), int(o.y));
    };
    struct Probe {
      const char* what;
      Point content;
      int r, g, b;
    };
    const Probe probes[] = {
        {"image centre", {200, 200}, 255, 0, 0},
        {"image edge inside", {152, 178}, 255, 0, 0},
        {"beside the image", {260, 200}, 0, 0, 0},
        {"half-faded image", {200, 400}, 128, 0, 0},
        {"scaled image, inside its doubled box", {640 + 60, 200 + 60}, 0, 255, 0},
        {"scaled image, just outside that box", {640 + 70, 200}, 0, 0, 0},
        {"rounded rect centre", {1000, 600}, 0, 0, 255},
        {"rounded rect edge away from corners", {1000, 505}, 0, 0, 255},
        {"rounded rect corner is cut", {853, 503}, 0, 0, 0},
    };
    for (const Probe& pr : probes) {
      SCOPED_TRACE(pr.what);
      Pixels::Rgba c = at(pr.content.x, pr.content.y);
      // The tolerance leaves room for blending and filtering: half-faded red over black is 127.5,
      // which may round either way.
      EXPECT_NEAR(c.r, pr.r, 3);
      EXPECT_NEAR(c.g, pr.g, 3);
      EXPECT_NEAR(c.b, pr.b, 3);
    }
  }
  // The bars stay black even with an object reaching into them.
  p().display.find(red)->setPosition(200, -10);
  frame = b().capture();
  EXPECT_EQ(frame.at(500, 20).r, 0);
  // Row 185 is above the content, which starts at 187.5, yet the moved picture, centred at content
  // y -10, reaches it. Only clipping keeps it black; row 20 alone would not show that.
  EXPECT_EQ(frame.at(int(b().contentToOutput({200, -5}).x), 185).r, 0);

  // Placed after the picture checks so they still count on a machine without a font; the PNG check
  // below is skipped along with the text.
  if (!opened.assets.hasFont) GTEST_SKIP() << "no font to draw text with";
  Rect box = p().display.bounds(label);
  EXPECT_GT(box.width, 100);
  int yellow = 0;
  Point tl = b().contentToOutput({box.left, box.top}), br = b().contentToOutput({box.right(), box.bottom()});
  for (int y = int(tl.y); y < int(br.y); ++y)
    for (int x = int(tl.x); x < int(br.x); ++x) {
      Pixels::Rgba c = frame.at(x, y);
      // Glyph shapes depend on the font, so strongly yellow pixels are counted instead of probing
      // fixed points; the thresholds leave out faint, smoothed edges.
      if (c.r > 200 && c.g > 200 && c.b < 60) ++yellow;
    }
  EXPECT_GT(yellow, 100) << "the text is drawn inside its measured box";

  auto png = opened.assets.root / "frame.png";
  ASSERT_TRUE(b().savePng(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 100u);
}

TEST_F(SdlBackendTest, PictureZoomedPastTheFrameShowsTheRightPartOfItself) {
  // Only the part that shows is scaled; it must land where the whole would.
  ASSERT_TRUE(test::writeGradient(opened.assets.root / "images" / "zoom.png", 400, 400));
  // At 0.78125 the picture is about 1666 output pixels wide, well past the 1000-pixel frame. Its
  // left edge is at content -426.5 and its top at -666.5.
  const float size = 2133, left = 640 - size / 2, top = 400 - size / 2;
  p().display.find(p().display.newImage(p().display.root(), "images/zoom.png", size, size))->setPosition(640, 400);
  const Point probes[] = {{5, 5}, {640, 400}, {1275, 795}, {100, 700}, {1200, 40}};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "drawn on the frame" : "drawn into the layer");
    Pixels frame = b().capture();
    for (Point at : probes) {
      SCOPED_TRACE(::testing::Message() << "content " << at.x << "," << at.y);
      Point o = b().contentToOutput(at);
      Pixels::Rgba c = frame.at(int(o.x), int(o.y));
      // Red rises from 0 to 255 across the picture and green does so downwards, so a colour tells
      // which part is shown. The centre gives 1066.5 / 2133 * 255 = 127.5.
      EXPECT_NEAR(c.r, (at.x - left) / size * 255, 3);
      EXPECT_NEAR(c.g, (at.y - top) / size * 255, 3);
    }
  }
  // Without this, both passes could have taken the direct route and the layer would go untested.
  EXPECT_GT(b().layeredCalls(), 0u);
}

TEST_F(SdlBackendTest, MissingAssetsSayWhatIsMissingAndGoOn) {
  ObjectId root = p().display.root();
  p().display.newImage(root, "images/nowhere.png");
  SoundHandle none = p().audio.load("sound/nowhere.mp3");
  ObjectId text = p().display.newText(root, "Hi", "No Such Font", 30, Color{});
  b().frame(33);
  EXPECT_FALSE(none);
  EXPECT_TRUE(p().console.contains("Missing image: images/nowhere.png"));
  EXPECT_TRUE(p().console.contains("Missing sound: sound/nowhere.mp3"));
  bool saidFont = false;
  // A result of 0 from find means the line starts with this text, so whatever follows it is left
  // open.
  for (const auto& line : p().console.lines()) saidFont |= line.find("Font 'No Such Font' not found") == 0;
  EXPECT_TRUE(saidFont);
  // A missing font must still leave the text with a measured width.
  EXPECT_GT(p().display.find(text)->width, 0);
}

TEST_F(SdlBackendTest, SoundsReportTheirEndThroughTheLoop) {
  struct Case {
    std::string path;
    int channel;
  };
  std::vector<Case> cases{{"sound/beep.wav", 3}};
  if (opened.assets.mp3) cases.push_back({*opened.assets.mp3, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SoundHandle sound = p().audio.load(c.path);
    ASSERT_TRUE(sound);
    std::vector<bool> outcomes;
    p().audio.setVolume(c.channel, 0.25f);
    ASSERT_TRUE(p().audio.play(sound, c.channel, 0, [&](bool finished) { outcomes.push_back(finished); }));
    // The dummy driver mixes in real time: allow five seconds of frames.
    b().runFrames(150, [&] { return !outcomes.empty(); });
    // Compares the whole list, so a second callback or a "stopped" report fails as surely as
    // silence does.
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_FALSE(p().audio.playing(c.channel));
    // The volume belongs to the channel and must outlast the sound that played on it.
    EXPECT_FLOAT_EQ(p().audio.volume(c.channel), 0.25f);
    p().audio.release(sound);
  }
  if (!opened.assets.mp3) GTEST_SKIP() << "no MP3 under sound/ yet; the WAV was played";
}

TEST_F(SdlBackendTest, ReplacedOrStoppedSoundsReportStoppedAndNothingElse) {
  SoundHandle beep = p().audio.load("sound/beep.wav");
  ASSERT_TRUE(beep);
  std::vector<std::string> outcomes;
  auto note = [&](std::string name) {
    // The name is captured by value because the returned callback outlives this call; the list is
    // shared by reference so the order across channels is kept.
    return [&outcomes, name](bool finished) { outcomes.push_back(name + (finished ? " finished" : " stopped")); };
  };
  p().audio.play(beep, 2, 0, note("first"));
  p().audio.play(beep, 2, 0, note("second"));  // replaces the first on the same channel
  p().audio.play(beep, 4, -1, note("looping"));
  // Two outcomes mean the first was replaced and the second ran out. The looping sound repeats
  // without end, so it can add its own only once it is stopped below.
  b().runFrames(150, [&] { return outcomes.size() >= 2; });
  p().audio.stop(4);
  b().runFrames(10);  // a halted channel's hook must not come back as an end
  EXPECT_EQ(outcomes, (std::vector<std::string>{"first stopped", "second finished", "looping stopped"}));
}

TEST_F(SdlBackendTest, WindowCloseEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The close request is queued before the loop starts, so one of the 100 allowed frames is run
  // and counted.
  EXPECT_EQ(b().runFrames(100), 1);
  EXPECT_TRUE(b().quitting());
  // Once quitting, run must return at once with exit code 0; if it began looping again the test
  // would never end.
  EXPECT_EQ(b().run(), 0);
}

}  // namespace
}  // namespace pf::sdl
