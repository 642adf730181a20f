// The whole game on the SDL backend, fed what a desktop sends: clicks and drags
// aimed at its buttons and pieces or at nothing, fingers at the same time,
// releases outside the window or never, focus lost and the window resized in the
// middle of a drag, and a quit while a screen fades.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "desktop_game.h"

namespace pf::sdl {
namespace {

using test::DesktopGame;

class DesktopGameTest : public ::testing::TestWithParam<int> {
 protected:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }
  // A point of something that takes touches (buttons, pieces), or anywhere.
  Point target() {
    std::vector<ObjectId> touchable;
    g.visit(g.p().display.root(), [&](const DisplayObject& o) {
      if (o.onTouch) touchable.push_back(o.id);
    });
    int w = 0, h = 0;
    SDL_GetWindowSize(g.b().window(), &w, &h);
    if (touchable.empty() || chance(0.3)) return Point{float(between(-40, w + 40)), float(between(-40, h + 40))};
    Rect box = g.p().display.bounds(touchable[std::size_t(between(0, int(touchable.size()) - 1))]);
    return g.windowOf({box.left + box.width * float(between(0, 100)) / 100, box.top + box.height * float(between(0, 100)) / 100});
  }
  Point inWindow(Point at) {
    int w = 0, h = 0;
    SDL_GetWindowSize(g.b().window(), &w, &h);
    return {std::clamp(at.x, 0.0f, float(w - 1)), std::clamp(at.y, 0.0f, float(h - 1))};
  }

  DesktopGame g{"desktop-game"};
  std::mt19937_64 random{std::uint64_t(GetParam())};
};

TEST_P(DesktopGameTest, NothingSticksNothingBreaks) {
  ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
  bool buttonHeld = false, mouseDown = false;  // the real button; a touch the backend holds for it
  std::set<long> fingers;
  std::set<std::string> seen;
  for (int step = 0; step < 2500 && !HasFailure(); ++step) {
    int what = between(0, 99);
    if (what < 25 && !mouseDown && fingers.empty()) {
      // A click, as a child aims it: at a button or a piece, mostly.
      Point at = inWindow(target());
      g.mouse(SDL_MOUSEBUTTONDOWN, at, true);
      g.frames(between(1, 3));
      g.mouse(SDL_MOUSEBUTTONUP, at, false);
      g.frames(1);
      seen.insert(g.p().scenes.currentName());
    } else if (what < 34) {
      g.mouse(SDL_MOUSEBUTTONDOWN, inWindow(target()), true);
      buttonHeld = mouseDown = true;
    } else if (what < 40) {
      g.mouse(SDL_MOUSEMOTION, target(), buttonHeld);
      if (!buttonHeld) mouseDown = false;
    } else if (what < 50) {
      g.mouse(SDL_MOUSEBUTTONUP, target(), false);
      buttonHeld = mouseDown = false;
    } else if (what < 52) {
      buttonHeld = false;  // released where this window hears nothing
    } else if (what < 66) {
      long id = between(1, 2);
      Uint32 type = !fingers.count(id) ? SDL_FINGERDOWN : chance(0.6) ? SDL_FINGERMOTION : SDL_FINGERUP;
      g.finger(type, id, inWindow(target()));
      if (type == SDL_FINGERDOWN) fingers.insert(id);
      if (type == SDL_FINGERUP) fingers.erase(id);
    } else if (what < 72) {
      SDL_SetWindowSize(g.b().window(), between(320, 1600), between(240, 1000));
    } else if (what < 75) {
      g.windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
      mouseDown = false, fingers.clear();
      g.windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    } else {
      g.frames(between(1, 4));
      seen.insert(g.p().scenes.currentName());
      ASSERT_EQ(g.errorLine(), "");
      if (!mouseDown && fingers.empty()) {
        EXPECT_FALSE(g.p().touch.touching()) << "a touch outlived every press, at step " << step;
        EXPECT_FALSE(g.p().touch.focus()) << "something still holds the touch, at step " << step;
      }
    }
  }
  EXPECT_GE(seen.size(), 3u) << "the clicks reached few screens";
}

INSTANTIATE_TEST_SUITE_P(Seeds, DesktopGameTest, ::testing::Range(1, 4),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

// Closing the window while the pause overlay fades in or out ends the loop at
// once, and the game goes down with its fade still pending.
TEST(DesktopGameQuit, DuringAFadeEndsTheLoopAndTearsDownCleanly) {
  struct Case {
    const char* what;
    bool resumeFirst;  // quit while PLAY fades the overlay out
  };
  for (const Case c : {Case{"overlay fading in", false}, Case{"overlay fading out", true}}) {
    SCOPED_TRACE(c.what);
    DesktopGame g("desktop-quit");
    ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
    g.click("Menu", "COLOR");
    g.click("Stage1Menu", "1");
    g.frames(10);
    ASSERT_EQ(g.p().scenes.currentName(), "Stage11");
    g.click("Stage11", "PAUSE");
    ASSERT_EQ(g.p().scenes.overlayName(), "PauseScreen");
    if (c.resumeFirst) {
      g.frames(15);
      g.click("PauseScreen", "PLAY");
    }
    ASSERT_EQ(g.p().scenes.overlayName(), "PauseScreen") << "the fade is still running";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(g.b().runFrames(100), 1);
    EXPECT_TRUE(g.b().quitting());
    EXPECT_EQ(g.errorLine(), "");
  }
}

}  // namespace
}  // namespace pf::sdl
