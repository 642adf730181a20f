/*
 * Builds each button as a display group holding its faces and label, and runs it from the group's
 * touch handler. The group owns the ButtonState, so the state goes away with the group and is
 * looked up again by id on each call. A touch that begins on the button takes the focus and marks
 * the state; later phases count only while that mark is set. The look is changed through
 * showPressed alone, and the touch handler captures this object, which must therefore outlive its
 * buttons' touches.
 */
#include "button.h"

namespace pf {

ObjectId Buttons::create(ObjectId parent, ButtonSpec spec) {
  ObjectId group = display_.newGroup(parent);
  auto state = std::make_unique<ButtonState>();
  auto sized = [&](const std::string& path) {
    // Both sizes given are used exactly, and a width alone keeps the proportions; a height alone
    // is ignored and the natural size is used.
    if (spec.width > 0 && spec.height > 0) return display_.newImage(group, path, spec.width, spec.height);
    if (spec.width > 0) return display_.newImageWide(group, path, spec.width);
    return display_.newImage(group, path);
  };
  if (spec.roundedRect) {
    state->face = display_.newRoundedRect(group, spec.width, spec.height, spec.cornerRadius, spec.fillColor);
  } else if (!spec.defaultImage.empty()) {
    state->face = sized(spec.defaultImage);
    state->overFace = sized(spec.overImage.empty() ? spec.defaultImage : spec.overImage);
    display_.find(state->overFace)->visible = false;
  } else if (spec.width > 0 && spec.height > 0) {
    // A text-only button given a size takes touches over that whole box; alpha 0
    // keeps it from being drawn.
    ObjectId area = display_.newRoundedRect(group, spec.width, spec.height, 0, Color{1, 1, 1, 0});
    display_.find(area)->alpha = 0;
  }
  // The label is added last so that it is drawn over the faces. Text-only and rounded-rectangle
  // buttons get one even when the text is empty, which lets setLabel fill it later; an image
  // button without text gets none.
  if (!spec.label.empty() || spec.defaultImage.empty())
    state->label = display_.newText(group, spec.label, spec.font, spec.fontSize, spec.labelColor);

  DisplayObject* g = display_.find(group);
  g->name = "button " + spec.id;
  // The spec is moved only here, because the steps above still read it, partly through the
  // reference held by sized.
  state->spec = std::move(spec);
  g->button = std::move(state);
  g->onTouch = [this, group](const TouchEvent& e) { return handle(group, e); };
  return group;
}

// An image button swaps which of its two faces is visible, while a rounded rectangle keeps one
// face and recolours it.
void Buttons::showPressed(ButtonState& s, bool pressed) {
  s.pressed = pressed;
  if (s.overFace) {
    if (auto* over = display_.find(s.overFace)) over->visible = pressed;
    if (auto* face = display_.find(s.face)) face->visible = !pressed;
  }
  if (s.spec.roundedRect)
    if (auto* face = display_.find(s.face)) face->color = pressed ? s.spec.fillOverColor : s.spec.fillColor;
  if (auto* label = display_.find(s.label)) label->color = pressed ? s.spec.labelOverColor : s.spec.labelColor;
}

ButtonState* Buttons::stateOf(ObjectId button) const {
  DisplayObject* g = display_.find(button);
  return g ? g->button.get() : nullptr;
}

bool Buttons::handle(ObjectId button, const TouchEvent& e) {
  ButtonState* state = stateOf(button);
  if (!state || !state->enabled) return false;
  ButtonState& s = *state;
  bool inside = display_.bounds(button).contains(e.point);
  // A touch begun elsewhere passes over the button as if it were not there.
  if (e.phase != TouchPhase::Began && !s.touchBeganHere) return false;
  switch (e.phase) {
    case TouchPhase::Began: {
      s.touchBeganHere = true;
      touch_.setFocus(button);
      showPressed(s, true);
      // The handler and id are copied because the handler may remove the button or change its
      // state. All state changes are done before the call, and s is not touched after it.
      auto handler = s.spec.onEvent;
      std::string id = s.spec.id;
      if (handler) handler(ButtonPhase::Press, id);
      return true;
    }
    case TouchPhase::Moved:
      // Sliding off shows the normal look and sliding back shows the pressed one; the touch stays
      // with the button either way.
      showPressed(s, inside);
      return true;
    case TouchPhase::Ended: {
      touch_.releaseFocus();
      s.touchBeganHere = false;
      showPressed(s, false);
      auto handler = s.spec.onEvent;
      std::string id = s.spec.id;
      if (inside && handler) handler(ButtonPhase::Release, id);
      return true;
    }
    case TouchPhase::Cancelled:
      touch_.releaseFocus();
      s.touchBeganHere = false;
      showPressed(s, false);
      return true;
  }
  return true;
}

void Buttons::setEnabled(ObjectId button, bool enabled) {
  ButtonState* s = stateOf(button);
  if (!s) return;
  s->enabled = enabled;
  // Clearing the mark keeps a touch begun before disabling from firing a release if the button is
  // enabled again before it ends.
  if (!enabled) s->touchBeganHere = false;
  if (!enabled && s->pressed) showPressed(*s, false);
}

bool Buttons::enabled(ObjectId button) const {
  const ButtonState* s = stateOf(button);
  return s && s->enabled;
}

void Buttons::setLabel(ObjectId button, const std::string& text) {
  if (const ButtonState* s = stateOf(button)) display_.setText(s->label, text);
}

void Buttons::setLabelColor(ObjectId button, Color normal, Color over) {
  ButtonState* s = stateOf(button);
  if (!s) return;
  s->spec.labelColor = normal;
  s->spec.labelOverColor = over;
  // Passing the current pressed state changes nothing but the colours, so the new ones show at
  // once.
  showPressed(*s, s->pressed);
}

const std::string* Buttons::id(ObjectId button) const {
  const ButtonState* s = stateOf(button);
  return s ? &s->spec.id : nullptr;
}

}  // namespace pf
