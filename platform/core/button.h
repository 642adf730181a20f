#pragma once
// Buttons: image, text-only and rounded-rectangle. The press callback runs when a
// touch begins on an enabled button; the release callback when it ends on it.
#include <functional>
#include <string>

#include "display.h"
#include "touch.h"

namespace pf {

enum class ButtonPhase { Press, Release };
using ButtonHandler = std::function<void(ButtonPhase, const std::string& id)>;

struct ButtonSpec {
  std::string id;
  // Image button: both images (the pressed one may equal the default one).
  std::string defaultImage, overImage;
  float width = 0, height = 0;  // 0: natural size; width only: height from proportions;
                                // both on a text-only button: the box that takes touches
  // Label (text-only buttons have a label and nothing else).
  std::string label, font;
  float fontSize = 0;
  Color labelColor{0, 0, 0, 1}, labelOverColor{0, 0, 0, 1};
  // Rounded-rectangle button.
  bool roundedRect = false;
  float cornerRadius = 0;
  Color fillColor{1, 1, 1, 1}, fillOverColor{1, 1, 1, 1};
  ButtonHandler onEvent;
};

struct ButtonState {
  ButtonSpec spec;
  bool enabled = true;
  bool pressed = false;
  bool touchBeganHere = false;  // only the touch that began on the button can run its action
  ObjectId face, overFace, label;
};

class Buttons {
 public:
  Buttons(Display& display, TouchInput& touch) : display_(display), touch_(touch) {}

  // The button is a group centred on (0, 0); move it by its x and y.
  ObjectId create(ObjectId parent, ButtonSpec spec);
  void setEnabled(ObjectId button, bool enabled);
  bool enabled(ObjectId button) const;
  void setLabel(ObjectId button, const std::string& text);
  void setLabelColor(ObjectId button, Color normal, Color over);
  const std::string* id(ObjectId button) const;

 private:
  // The state of a live button; null for anything else.
  ButtonState* stateOf(ObjectId button) const;
  bool handle(ObjectId button, const TouchEvent& e);
  void showPressed(ButtonState& s, bool pressed);

  Display& display_;
  TouchInput& touch_;
};

}  // namespace pf
