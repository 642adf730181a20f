// What a real desktop sends the SDL backend, at random: mouse presses, motions and
// releases, fingers, both at once, presses that leave the window, releases that
// never come, focus lost and the window resized in the middle of a drag. Every
// event must reach the game once, at the content point of the letterbox of the
// window size it was made at, and no drag may outlive its touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "opened_backend.h"

namespace pf::sdl {
namespace {

constexpr float kContentW = 1280, kContentH = 800;
constexpr long kMouse = -1;  // the finger the backend gives the mouse

struct Touch {
  TouchPhase phase;
  Point at;
  long finger;
};

// What the game should be told, worked out from what the desktop did: the mouse
// and fingers as touches, one touch at a time, a touch the window will never see
// end cancelled where it was last.
class DesktopModel {
 public:
  std::vector<Touch> expected;
  int width = 0, height = 0;  // the window, as the test last sized it
  bool buttonHeld = false;    // the real mouse button

  Point content(Point window) const {
    return Letterbox::fit(kContentW, kContentH, float(width), float(height)).toContent(window);
  }
  void mouseDown(Point window) {
    buttonHeld = mouseDown_ = true;
    send(TouchPhase::Began, content(window), kMouse);
  }
  void mouseMotion(Point window) {
    if (!mouseDown_) return;
    if (!buttonHeld) mouseDown_ = false;  // the release went elsewhere
    send(buttonHeld ? TouchPhase::Moved : TouchPhase::Cancelled, content(window), kMouse);
  }
  void mouseUp(Point window) {
    buttonHeld = false;
    if (!mouseDown_) return;
    mouseDown_ = false;
    send(TouchPhase::Ended, content(window), kMouse);
  }
  // SDL keeps fingers inside the window: it clamps their coordinates as they are queued.
  void finger(TouchPhase phase, long id, Point normalised) {
    float x = std::clamp(normalised.x, 0.0f, 1.0f), y = std::clamp(normalised.y, 0.0f, 1.0f);
    send(phase, content({x * float(width), y * float(height)}), id);
  }
  void focusLost() {
    std::map<long, Point> down;
    down.swap(down_);
    mouseDown_ = false;
    for (const auto& [id, at] : down) send(TouchPhase::Cancelled, at, id);
  }
  bool touching() const { return active_.has_value(); }
  bool fingerDown(long id) const { return down_.count(id) > 0; }

 private:
  void send(TouchPhase phase, Point at, long id) {
    if (phase == TouchPhase::Began || (phase == TouchPhase::Moved && down_.count(id))) down_[id] = at;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) down_.erase(id);
    // One touch at a time: the game hears only the first finger down.
    if (phase == TouchPhase::Began) {
      if (active_) return;
      active_ = id;
    } else if (active_ != id) {
      return;
    }
    expected.push_back({phase, at, id});
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) active_.reset();
  }
  bool mouseDown_ = false;
  std::map<long, Point> down_;
  std::optional<long> active_;
};

class DesktopInputTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_NE(opened.backend, nullptr) << SDL_GetError();
    p().setContentSize(kContentW, kContentH);
    model.width = 1000, model.height = 700;
    // Beneath everything, a pad that hears every touch no piece takes.
    ObjectId pad = p().display.newRoundedRect(p().display.root(), 1e6f, 1e6f, 0, Color{0, 0, 0, 0});
    p().display.find(pad)->onTouch = [this](const TouchEvent& e) {
      heard.push_back({e.phase, e.point, 0});
      return true;
    };
    // A piece dragged as the stages drag theirs: it holds the touch from its press
    // to its release and follows it meanwhile.
    piece = p().display.newRoundedRect(p().display.root(), 120, 120, 10, Color{1, 0, 0, 1});
    p().display.find(piece)->setPosition(640, 400);
    p().display.find(piece)->onTouch = [this](const TouchEvent& e) {
      heard.push_back({e.phase, e.point, 0});
      DisplayObject* o = p().display.find(piece);
      if (e.phase == TouchPhase::Began) held = true, p().touch.setFocus(piece);
      if (e.phase == TouchPhase::Moved && held) o->setPosition(e.point.x, e.point.y);
      if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) held = false, p().touch.releaseFocus();
      return true;
    };
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  Uint32 windowId() { return SDL_GetWindowID(b().window()); }

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  Point windowPoint(int margin) {
    return {float(between(-margin, model.width + margin)), float(between(-margin, model.height + margin))};
  }

  void pushMouse(Uint32 type, Point at, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = windowId(), e.motion.x = int(at.x), e.motion.y = int(at.y);
      e.motion.state = model.buttonHeld ? SDL_BUTTON_LMASK : 0;
    } else {
      e.button.windowID = windowId(), e.button.button = button, e.button.x = int(at.x), e.button.y = int(at.y);
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }
  void pushFinger(Uint32 type, long id, Point normalised) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 5, e.tfinger.fingerId = id, e.tfinger.x = normalised.x, e.tfinger.y = normalised.y;
    SDL_PushEvent(&e);
  }
  void pushFocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = windowId();
    SDL_PushEvent(&e);
  }

  // One thing the desktop does, queued; the backend sees it at the next pump.
  void desktopDoes() {
    int what = between(0, 99);
    if (what < 12) {
      Point at = windowPoint(0);
      pushMouse(SDL_MOUSEBUTTONDOWN, at);
      model.mouseDown(at);
    } else if (what < 14) {
      pushMouse(SDL_MOUSEBUTTONDOWN, windowPoint(0), SDL_BUTTON_RIGHT);  // no touch
    } else if (what < 36) {
      Point at = windowPoint(200);  // a held button drags on outside the window
      pushMouse(SDL_MOUSEMOTION, at);
      model.mouseMotion(at);
    } else if (what < 46) {
      Point at = windowPoint(200);
      pushMouse(SDL_MOUSEBUTTONUP, at);
      model.mouseUp(at);
    } else if (what < 48) {
      model.buttonHeld = false;  // let go outside the window, where this window hears nothing
    } else if (what < 72) {
      long id = between(1, 3);
      Point at{std::uniform_real_distribution<float>(-0.05f, 1.05f)(random),
               std::uniform_real_distribution<float>(-0.05f, 1.05f)(random)};
      Uint32 type = !model.fingerDown(id) ? SDL_FINGERDOWN : between(0, 2) ? SDL_FINGERMOTION : SDL_FINGERUP;
      pushFinger(type, id, at);
      model.finger(type == SDL_FINGERDOWN ? TouchPhase::Began : type == SDL_FINGERUP ? TouchPhase::Ended
                                                                                      : TouchPhase::Moved,
                   id, at);
    } else if (what < 84) {
      model.width = between(200, 1800), model.height = between(200, 1200);
      SDL_SetWindowSize(b().window(), model.width, model.height);
    } else if (what < 88) {
      pushFocusLost();
      model.focusLost();
    } else {
      b().frame(between(0, 60));
      compare();
    }
  }

  void compare() {
    ASSERT_EQ(heard.size(), model.expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "event " << i);
      EXPECT_EQ(heard[i].phase, model.expected[i].phase);
      EXPECT_NEAR(heard[i].at.x, model.expected[i].at.x, 0.01);
      EXPECT_NEAR(heard[i].at.y, model.expected[i].at.y, 0.01);
    }
    heard.clear();
    model.expected.clear();
    // A touch that ended, however, leaves nothing held.
    EXPECT_EQ(p().touch.touching(), model.touching());
    if (!model.touching()) {
      EXPECT_FALSE(held) << "the piece still follows a touch that ended";
      EXPECT_FALSE(p().touch.focus());
    }
  }

  test::OpenedBackend opened{"input", 1000, 700};
  DesktopModel model;
  std::mt19937_64 random{std::uint64_t(GetParam())};
  std::vector<Touch> heard;
  ObjectId piece;
  bool held = false;
};

TEST_P(DesktopInputTest, EveryEventArrivesOnceWhereTheWindowShowedIt) {
  for (int step = 0; step < 3000 && !HasFailure(); ++step) desktopDoes();
  b().pumpEvents();
  compare();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DesktopInputTest, ::testing::Range(1, 9),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

}  // namespace
}  // namespace pf::sdl
