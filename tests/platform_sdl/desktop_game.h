#pragma once
// The whole game on a windowed SDL backend, and what a desktop sends it: mouse
// and finger events pushed into SDL's queue, window events, clicks on buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "opened_backend.h"
#include "tests/game/game_lines.h"
#include "whole_game.h"

namespace pf::sdl::test {

class DesktopGame {
 public:
  // On the game's own resources, or on those in `resources`.
  explicit DesktopGame(const std::string& name, const std::string& resources = POBBLETON_RESOURCE_DIR)
      : opened(name, 1000, 700, [&](Options& o) { o.resourceDir = resources; }) {
    if (!opened.backend) return;
    game = startWholeGame(p());
    b().frame(0);
  }
  ~DesktopGame() {
    // As the game's own main does: the backend goes first, the game after it.
    opened.backend.reset();
    game.reset();
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  Uint32 windowId() { return SDL_GetWindowID(b().window()); }

  // Where a content point shows in the window (the dummy driver's output is the window).
  Point windowOf(Point content) { return b().contentToOutput(content); }
  ObjectId button(const std::string& scene, const std::string& id) {
    ObjectId found;
    if (Scene* s = p().scenes.find(scene)) visit(s->view(), [&](const DisplayObject& o) {
        if (!found && o.button && o.button->spec.id == id) found = o.id;
      });
    return found;
  }
  void visit(ObjectId from, const std::function<void(const DisplayObject&)>& f) {
    std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
      if (!o.visible) return;
      f(o);
      for (const auto& c : o.children) walk(*c);
    };
    if (const DisplayObject* o = p().display.find(from)) walk(*o);
  }

  void mouse(Uint32 type, Point window, bool held) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = windowId(), e.motion.x = int(window.x), e.motion.y = int(window.y);
      e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    } else {
      e.button.windowID = windowId(), e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(window.x), e.button.y = int(window.y);
    }
    SDL_PushEvent(&e);
  }
  void finger(Uint32 type, long id, Point window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(b().window(), &w, &h);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 9, e.tfinger.fingerId = id;
    e.tfinger.x = window.x / float(w), e.tfinger.y = window.y / float(h);
    SDL_PushEvent(&e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = windowId();
    SDL_PushEvent(&e);
  }
  void click(const std::string& scene, const std::string& id) {
    ObjectId target = button(scene, id);
    ASSERT_TRUE(target) << id << " on " << scene;
    Point at = windowOf(p().display.worldCenter(target));
    mouse(SDL_MOUSEBUTTONDOWN, at, true);
    b().frame(33);
    mouse(SDL_MOUSEBUTTONUP, at, false);
    b().frame(33);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) b().frame(33);
  }
  // From the menu into the colour world's first stage, then by the pause screen home again.
  void playIntoStage11AndHome() {
    click("Menu", "COLOR");
    click("Stage1Menu", "1");
    frames(60);
    EXPECT_EQ(p().scenes.currentName(), "Stage11");
    click("Stage11", "PAUSE");
    frames(20);
    click("PauseScreen", "HOME");
    frames(20);
    EXPECT_EQ(p().scenes.currentName(), "Menu");
  }
  // The first console line the game would not print in play, if any.
  std::string errorLine() {
    for (const auto& line : p().console.lines())
      if (!testing_support::gameLine(line)) return line;
    return "";
  }

  std::unique_ptr<game::Game> game;
  OpenedBackend opened;
};

}  // namespace pf::sdl::test
