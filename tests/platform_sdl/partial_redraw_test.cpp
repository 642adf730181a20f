// Drawing only what changed must show exactly what drawing every frame whole
// shows. Each script is played twice, once drawing only changes and once whole;
// the first builds the screen from nothing but the boxes it handed to the
// window, and every frame of it must match the second pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/startup.h"
#include "opened_backend.h"
#include "screens/screens.h"

namespace pf::sdl {
namespace {

using test::OpenedBackend;

constexpr float kFillSize = 2133;  // as the match zoom leaves a fill

struct Script {
  const char* name;
  int frames;
  // Builds the picture; what it returns is kept alive for the play.
  std::function<std::shared_ptr<void>(Platform&)> setUp;
  // Changes the picture before frame n is drawn.
  std::function<void(Platform&, int)> step;
  std::vector<int> still;  // frames in which nothing on screen changes
  bool game = false;       // the game's own assets and screens
};

// What the window was shown after each frame.
struct Shown {
  std::vector<std::vector<std::uint32_t>> screens;
  std::vector<FrameChange> changes;
  int width = 0, height = 0;
};

std::vector<std::uint32_t> readSurface(SDL_Surface* s) {
  std::vector<std::uint32_t> out(std::size_t(s->w) * std::size_t(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b;
      Uint32 pixel = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
      SDL_GetRGB(pixel, s->format, &r, &g, &b);
      out[std::size_t(y) * std::size_t(s->w) + std::size_t(x)] = (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
  SDL_UnlockSurface(s);
  return out;
}

void writeAssets(const OpenedBackend& opened) {
  const auto& images = opened.assets.root / "images";
  test::writeGradient(images / "background.png", 1600, 1000);
  test::writeDisc(images / "piece.png", 120, 0x3050F0);
  test::writeDisc(images / "fill.png", 400, 0xE04040);
  test::writePng(images / "panel.png", 300, 200, 0x30C060);
  test::writeStripes(images / "stripes.png", 1600, 1000);
  test::writeStripes(images / "card.png", 352, 220);
}

Shown play(const Script& script, bool partial) {
  OpenedBackend opened("partial", 1100, 800, [&](Options& o) {
    o.partialRedraw = partial;
    if (script.game) o.resourceDir = POBBLETON_RESOURCE_DIR;
  });
  Shown shown;
  if (!opened.backend) {
    ADD_FAILURE() << SDL_GetError();
    return shown;
  }
  writeAssets(opened);
  Backend& b = *opened.backend;
  if (!script.game) opened.p().setContentSize(1280, 800);
  std::shared_ptr<void> keep = script.setUp(opened.p());
  std::vector<std::uint32_t> screen;
  for (int frame = 0; frame < script.frames; ++frame) {
    script.step(opened.p(), frame);
    b.frame(33);
    SDL_Surface* surface = SDL_GetWindowSurface(b.window());
    std::vector<std::uint32_t> drawn = readSurface(surface);
    shown.width = surface->w, shown.height = surface->h;
    const FrameChange& change = b.lastChange();
    if (change.whole || screen.empty()) {
      screen = drawn;
    } else {
      for (const SDL_Rect& r : change.boxes)
        for (int y = r.y; y < r.y + r.h; ++y)
          for (int x = r.x; x < r.x + r.w; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(surface->w) + std::size_t(x);
            screen[i] = drawn[i];
          }
    }
    shown.screens.push_back(screen);
    shown.changes.push_back(change);
  }
  keep.reset();
  return shown;
}

DisplayObject& add(Display& d, ObjectId parent, const std::string& image, float x, float y) {
  DisplayObject& o = *d.find(d.newImage(parent, image));
  o.setPosition(x, y);
  return o;
}

// The first object right under the root called `name`.
DisplayObject& named(Display& d, const std::string& name) {
  for (auto& child : d.find(d.root())->children)
    if (child->name == name) return *child;
  throw std::runtime_error("no " + name);
}

// A background, resting pieces, a card and a line of text: what stages show.
ObjectId stageBottom(Platform& p) {
  Display& d = p.display;
  add(d, d.root(), "images/background.png", 640, 400).width = 1280;
  d.find(d.root())->children.back()->height = 800;
  for (int i = 0; i < 5; ++i) add(d, d.root(), "images/piece.png", 200 + 210 * float(i), 300).alpha = 0.9f;
  d.find(d.newRoundedRect(d.root(), 400, 150, 30, Color{1, 1, 1, 0.7f}))->setPosition(640, 560);
  d.find(d.newText(d.root(), "Pobble", "Showcard Gothic", 60, Color{0.2f, 0.1f, 0.6f, 1}))->setPosition(640, 560);
  return d.newGroup(d.root());
}

std::shared_ptr<void> mainMenu(Platform& p) {
  auto game = std::make_shared<game::Game>(p);
  screens::registerScreens(*game);
  game::startUp(*game);
  return game;
}

std::vector<Script> scripts() {
  std::vector<Script> out;
  out.push_back(Script{"MainMenuPulse", 60, mainMenu, [](Platform&, int) {}, {}, true});
  out.push_back(Script{"Drag", 30,
                       [](Platform& p) {
                         stageBottom(p);
                         return std::shared_ptr<void>();
                       },
                       [](Platform& p, int frame) {
                         // The second piece is picked up, dragged over the others and the card, and let go.
                         Display& d = p.display;
                         ObjectId piece = d.find(d.root())->children[2]->id;
                         if (frame == 3) d.toFront(piece);
                         if (frame >= 3 && frame < 22)
                           d.find(piece)->setPosition(410 + 23.7f * float(frame - 3), 300 + 13.3f * float(frame - 3));
                       },
                       {23, 24, 29}});
  out.push_back(Script{"MatchZoom", 30,
                       [](Platform& p) {
                         ObjectId top = stageBottom(p);
                         p.display.find(top)->name = "top";
                         add(p.display, top, "images/piece.png", 900, 200);
                         return std::shared_ptr<void>();
                       },
                       [](Platform& p, int frame) {
                         // A fill grows from the matched piece past the frame, rests, and is piled under.
                         Display& d = p.display;
                         DisplayObject& top = named(d, "top");
                         if (frame == 4) add(d, d.root(), "images/fill.png", 900, 200).name = "fill";
                         if (frame >= 4 && frame <= 12) named(d, "fill").setScale(0.1f + float(frame - 4) * (kFillSize / 400 - 0.1f) / 8);
                         if (frame == 13) d.toFront(top.id);
                         top.children.front()->setPosition(900 - 9.5f * float(frame), 200 + 4.25f * float(frame));
                         if (frame >= 20) top.children.front()->setPosition(900 - 9.5f * 20, 200 + 4.25f * 20);
                       },
                       {22, 23, 29}});
  out.push_back(Script{"ShrinkToRestPastTheFrame", 16,
                       [](Platform& p) {
                         add(p.display, p.display.root(), "images/piece.png", 120, 120).name = "piece";
                         add(p.display, p.display.root(), "images/stripes.png", 640, 400).name = "big";
                         return std::shared_ptr<void>();
                       },
                       [](Platform& p, int frame) {
                         // Shrinks (scaled from its half-size copy as it goes), then rests wider than the
                         // window, where it keeps no copy: resting, it is scaled from itself. A piece moving
                         // under it all along keeps it out of the layer.
                         DisplayObject& big = named(p.display, "big");
                         big.width = 1500 - 30 * float(std::min(std::max(frame - 2, 0), 5));
                         big.height = big.width * 1000 / 1600;
                         named(p.display, "piece").setPosition(120 + 20 * float(frame), 120);
                       },
                       {}});
  out.push_back(Script{"OnePictureAtTwoRestingSizes", 10,
                       [](Platform& p) {
                         // Its copies at the two sizes push each other out as the frame is drawn; one
                         // made again must be the same as before. Two lie off the frame, one comes in.
                         Display& d = p.display;
                         add(d, d.root(), "images/background.png", 640, 400).width = 1280;
                         d.find(d.root())->children.back()->height = 800;
                         add(d, d.root(), "images/card.png", -400, 300).name = "coming";
                         add(d, d.root(), "images/card.png", -400, 500);
                         add(d, d.root(), "images/card.png", 300, 300);
                         for (auto& card : d.find(d.root())->children)
                           if (card->image == "images/card.png") card->setScale(0.5f);
                         add(d, d.root(), "images/card.png", 800, 300).setScale(0.9f);
                         add(d, d.root(), "images/card.png", 800, 600).setScale(0.9f);
                         return std::shared_ptr<void>();
                       },
                       [](Platform& p, int frame) {
                         if (frame >= 4 && frame <= 7) named(p.display, "coming").setPosition(300 + 30 * float(frame - 4), 650);
                       },
                       {9}});
  out.push_back(Script{"OverlayFade", 34,
                       [](Platform& p) {
                         ObjectId overlay = stageBottom(p);
                         Display& d = p.display;
                         d.find(d.newRoundedRect(overlay, 1280, 800, 0, Color{0, 0, 0, 0.6f}))->setPosition(640, 400);
                         add(d, overlay, "images/panel.png", 640, 380).setScale(1.7f);
                         d.find(d.newText(overlay, "Paused", "Showcard Gothic", 80, Color{1, 1, 0, 1}))->setPosition(640, 300);
                         d.find(overlay)->alpha = 0;
                         return std::shared_ptr<void>();
                       },
                       [](Platform& p, int frame) {
                         // Fades in over ten frames, rests, fades out again and is hidden.
                         DisplayObject& overlay = *p.display.find(p.display.root())->children.back();
                         if (frame >= 3 && frame <= 13) overlay.alpha = float(frame - 3) / 10;
                         if (frame >= 20 && frame <= 26) overlay.alpha = 1 - float(frame - 20) / 6;
                         if (frame == 27) overlay.visible = false;
                       },
                       {15, 16, 19, 28, 33}});
  return out;
}

void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

class PartialRedraw : public ::testing::TestWithParam<Script> {};

TEST_P(PartialRedraw, ShowsExactlyWhatAWholeRedrawShowsAndNothingWhenNothingChanged) {
  const Script& script = GetParam();
  Shown partial = play(script, true), whole = play(script, false);
  ASSERT_EQ(partial.screens.size(), std::size_t(script.frames));
  ASSERT_EQ(whole.screens.size(), std::size_t(script.frames));
  int boxed = 0;
  for (int frame = 0; frame < script.frames; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    const auto &a = partial.screens[frame], &b = whole.screens[frame];
    ASSERT_EQ(a.size(), b.size());
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at output pixel " << first % std::size_t(whole.width) << ","
                          << first / std::size_t(whole.width);
    const FrameChange& c = partial.changes[frame];
    if (frame == 0) {
      EXPECT_TRUE(c.whole);
    }
    boxed += !c.none() && !c.whole;
  }
  for (int frame : script.still) {
    EXPECT_TRUE(partial.changes[frame].none()) << "frame " << frame << " changed nothing yet drew";
    EXPECT_TRUE(whole.changes[frame].none()) << "frame " << frame << " changed nothing yet was drawn whole";
  }
  EXPECT_GT(boxed, script.frames / 3) << "most frames that change are drawn in part";
}

TEST(PartialRedrawMenu, AtRestOnlyThePulsingButtonIsDrawn) {
  Shown shown = play(scripts().front(), true);
  ASSERT_FALSE(shown.changes.empty());
  long area = long(shown.width) * shown.height;
  for (std::size_t frame = 5; frame < shown.changes.size(); ++frame) {
    long drawn = 0;
    for (const SDL_Rect& r : shown.changes[frame].boxes) drawn += long(r.w) * r.h;
    EXPECT_FALSE(shown.changes[frame].whole) << "frame " << frame;
    EXPECT_LT(drawn * 4, area) << "frame " << frame << " drew more than a quarter of the window";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PartialRedraw, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pf::sdl
