// Tries the backend by hand: a rounded button that hops when pressed, and a line of text.
#include "run_game.h"

int main(int argc, char** argv) {
  return pf::sdl::runGame(argc, argv, [](pf::Platform& p) {
    p.setContentSize(1280, 800);
    pf::ObjectId root = p.display.root();
    pf::ObjectId back = p.display.newRoundedRect(root, 1280, 800, 0, pf::Color{0.95f, 0.9f, 0.8f, 1});
    p.display.find(back)->setPosition(640, 400);
    pf::ObjectId button = p.display.newRoundedRect(root, 300, 120, 30, pf::Color{0.2f, 0.5f, 0.9f, 1});
    p.display.find(button)->setPosition(640, 400);
    pf::ObjectId label = p.display.newText(root, "Press me", "", 48, pf::Color{1, 1, 1, 1});
    p.display.find(label)->setPosition(640, 400);
    // The id is captured by value because the local is gone once this setup returns; p is held by
    // reference and must outlive the handler.
    p.display.find(button)->onTouch = [&p, button](const pf::TouchEvent& e) {
      if (e.phase == pf::TouchPhase::Began) {
        pf::Tween hop;
        // From rest at 400 the button goes to 600, and from 600 back to 400. Pressed in mid-hop,
        // say at 450, it heads for 400.
        hop.y = p.display.find(button)->y > 400 ? 400.0f : 600.0f;
        hop.time = 300;
        p.scheduler.transition(button, hop);
      }
      return true;
    };
  });
}
