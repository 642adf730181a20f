// The layer cache must not change a single pixel: a stage played with it is
// compared frame by frame with the same stage drawn call by call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "opened_backend.h"

namespace pf::sdl {
namespace {

using test::OpenedBackend;

constexpr float kFillSize = 2133;  // as the match zoom leaves a fill
constexpr int kFrames = 18;
constexpr unsigned kFillColours[] = {0xE04040, 0x40A0E0, 0xF0C020, 0x60C060};

// Frames at which the stage changes, and what the layer must do about it.
constexpr int kFillAdded = 4;        // appears small and zooms for two frames
constexpr int kFillRests = 6;        // at its full size from here on
constexpr int kBottomFillGone = 9;   // a fill under the others is taken away
constexpr int kPieceRests = 11;      // one piece holds still for two frames
constexpr int kBackgroundFades = 15;

// A stage's busiest moment: a background, piled fills with faded things between
// them, moving pieces and text above. The same frame number sets up the same picture.
class StagePlay {
 public:
  StagePlay(Platform& p, bool hasFont) : p_(p) {
    Display& d = p.display;
    background_ = d.newImage(d.root(), "images/background.png", 1280, 800);
    d.find(background_)->setPosition(640, 400);
    ObjectId fills = d.newGroup(d.root());
    fills_ = fills;
    addFill(0, 1);
    ObjectId resting = d.newImage(fills, "images/piece.png");
    d.find(resting)->setPosition(300, 200);
    d.find(resting)->alpha = 0.4f;
    addFill(1, 0.6f);
    ObjectId card = d.newRoundedRect(fills, 500, 200, 40, Color{1, 1, 1, 0.8f});
    d.find(card)->setPosition(640, 560);
    d.find(card)->alpha = 0.5f;
    if (hasFont) d.find(d.newText(fills, "Well done", "Showcard Gothic", 70, Color{0.2f, 0.1f, 0.6f, 1}))
        ->setPosition(640, 560);
    addFill(2, 1);
    ObjectId pieces = d.newGroup(d.root());
    for (int i = 0; i < 4; ++i) pieces_.push_back(d.newImage(pieces, "images/piece.png"));
    d.find(pieces_[3])->alpha = 0.7f;
    if (hasFont) label_ = d.newText(pieces, "Pobble", "Showcard Gothic", 60, Color{1, 1, 1, 1});
  }

  void setUp(int frame) {
    Display& d = p_.display;
    if (frame == kFillAdded) addFill(3, 1);
    if (frame >= kFillAdded && frame <= kFillRests) {
      float zoom[] = {400, 1200, kFillSize};
      d.find(fillIds_.back())->width = d.find(fillIds_.back())->height = zoom[frame - kFillAdded];
    }
    if (frame == kBottomFillGone) d.remove(fillIds_.front());
    d.find(background_)->alpha = frame >= kBackgroundFades ? 0.5f : 1;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      int moved = i == 0 && frame > kPieceRests && frame <= kPieceRests + 2 ? kPieceRests : frame;
      d.find(pieces_[i])->setPosition(150 + 260 * float(i) + 11.3f * float(moved), 250 + 90 * float(i) + 7.1f * float(moved));
    }
    if (label_) d.find(*label_)->setPosition(640, 700 - 3.5f * float(frame));
  }

 private:
  void addFill(int colour, float alpha) {
    ObjectId fill = p_.display.newImage(fills_, "images/fill" + std::to_string(colour) + ".png", kFillSize, kFillSize);
    p_.display.find(fill)->setPosition(640, 400);
    p_.display.find(fill)->alpha = alpha;
    fillIds_.push_back(fill);
  }

  Platform& p_;
  ObjectId background_, fills_;
  std::vector<ObjectId> fillIds_, pieces_;
  std::optional<ObjectId> label_;
};

struct Played {
  std::vector<Pixels> frames;
  std::vector<std::size_t> layered;  // calls drawn from the layer, per frame
  std::vector<Pixels::Rgba> corner;  // at content (30, 30), clear of every piece
};

Played play(int windowW, int windowH, bool layerCache) {
  OpenedBackend opened("layer", windowW, windowH, [&](Options& o) { o.layerCache = layerCache; });
  Played out;
  if (!opened.backend) {
    ADD_FAILURE() << SDL_GetError();
    return out;
  }
  const auto& images = opened.assets.root / "images";
  test::writeGradient(images / "background.png", 1600, 1000);
  test::writeDisc(images / "piece.png", 120, 0x3050F0);
  for (int i = 0; i < 4; ++i) test::writeDisc(images / ("fill" + std::to_string(i) + ".png"), 400, kFillColours[i]);
  Backend& b = *opened.backend;
  opened.p().setContentSize(1280, 800);
  StagePlay stage(opened.p(), opened.assets.hasFont);
  Point corner = b.contentToOutput(Point{30, 30});
  for (int frame = 0; frame < kFrames; ++frame) {
    stage.setUp(frame);
    out.frames.push_back(b.capture());
    out.layered.push_back(b.layeredCalls());
    out.corner.push_back(out.frames.back().at(int(corner.x), int(corner.y)));
  }
  return out;
}

// The largest difference in any channel, and the first pixel that shows it.
struct Difference {
  int most = 0, x = -1, y = -1;
};
Difference compare(const Pixels& a, const Pixels& b) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      Pixels::Rgba p = a.at(x, y), q = b.at(x, y);
      int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (most > d.most) d = Difference{most, x, y};
    }
  return d;
}

void expectColour(Pixels::Rgba got, unsigned rgb) {
  EXPECT_NEAR(got.r, int(rgb >> 16), 2);
  EXPECT_NEAR(got.g, int((rgb >> 8) & 0xFF), 2);
  EXPECT_NEAR(got.b, int(rgb & 0xFF), 2);
}

TEST(SdlLayerCache, DrawsTheSameFramesAsDrawingEveryCallAndFollowsTheStage) {
  struct Window {
    int w, h;
  };
  for (Window window : {Window{1000, 1000}, Window{1280, 800}}) {
    SCOPED_TRACE(::testing::Message() << "window " << window.w << "x" << window.h);
    Played direct = play(window.w, window.h, false), layered = play(window.w, window.h, true);
    ASSERT_EQ(direct.frames.size(), std::size_t(kFrames));
    ASSERT_EQ(layered.frames.size(), std::size_t(kFrames));
    for (int frame = 0; frame < kFrames; ++frame) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      ASSERT_EQ(layered.frames[frame].width, direct.frames[frame].width);
      ASSERT_EQ(layered.frames[frame].height, direct.frames[frame].height);
      Difference d = compare(layered.frames[frame], direct.frames[frame]);
      EXPECT_LE(d.most, 1) << "at output pixel " << d.x << "," << d.y;
      EXPECT_EQ(direct.layered[frame], 0u) << "the cache was switched off";
    }

    const std::vector<std::size_t>& n = layered.layered;
    // Background, three fills and what lies between them. The scaled background
    // goes over to its copy on the second frame, so the pile stays from the third.
    const std::size_t piled = n[2];
    EXPECT_EQ(n[0], 0u) << "nothing is known to stay on the first frame";
    EXPECT_EQ(n[1], 0u) << "the background changed to its copy";
    EXPECT_GE(piled, 4u);
    struct Expect {
      int frame;
      std::size_t calls;
      const char* why;
    };
    const Expect expected[] = {
        {kFillAdded - 1, piled, "the pile stays in the layer"},
        {kFillAdded, piled, "the new fill is drawn above the layer while it zooms"},
        {kFillRests, piled, "resting for one frame is not yet staying"},
        {kFillRests + 1, piled + 1, "the rested fill joins the layer"},
        {kBottomFillGone, 1, "the pile changed: only the background stayed"},
        {kBottomFillGone + 1, piled, "the pile without its bottom fill goes back in"},
        {kPieceRests + 2, piled, "a small piece resting on top stays out of the layer"},
        {kPieceRests + 3, piled, "so its moving on costs the layer nothing"},
        {kBackgroundFades, 0, "the fading background changes the very bottom"},
        {kBackgroundFades + 1, piled, "the faded background is layered once it stays"},
    };
    for (const Expect& e : expected) EXPECT_EQ(n[e.frame], e.calls) << "frame " << e.frame << ": " << e.why;

    // Fills are opaque where the corner is: the topmost one shows, layered or not.
    expectColour(layered.corner[kFillAdded - 1], kFillColours[2]);
    for (int frame = kFillRests; frame < kBackgroundFades; ++frame) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame << ": the added fill shows");
      expectColour(layered.corner[frame], kFillColours[3]);
    }
  }
}

}  // namespace
}  // namespace pf::sdl
