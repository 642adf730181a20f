/*
 * Keeps the tree of things to draw and answers what lies where, what a touch hits and what to
 * paint. Each parent owns its children, while a registry maps ids to bare pointers, so tree and
 * registry have to change together: adopt enters an object in both, remove takes its subtree out
 * of both. Children stand back to front, which is why drawing walks them forwards and hit testing
 * backwards. Removed objects wait in the graveyard, still in memory, until collectGarbage runs.
 */
#include "display.h"

#include <algorithm>
#include <cmath>

#include "button.h"

namespace pf {

namespace {

// A text object's size is its measured line.
void fitToText(DisplayObject& o, ResourceInfo& resources) {
  // Width and height are overwritten along with the natural size, so a size set by hand on a text
  // object is lost at the next setText.
  Size measured = resources.measureText(o.font, o.fontSize, o.text);
  o.naturalWidth = o.width = measured.width;
  o.naturalHeight = o.height = measured.height;
}

}  // namespace

// Both are defined here because display.h only declares ButtonState; destroying the unique_ptr to
// it needs the full type from button.h.
DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// The root cannot go through adopt, having no parent to join. Its null parent is what ends the
// upward walks in this file.
Display::Display(ResourceInfo& resources, Console& console) : resources_(resources), console_(console) {
  auto rootObject = std::make_unique<DisplayObject>();
  rootObject->name = "root";
  root_ = registry_.insert(rootObject.get());
  rootObject->id = root_;
  rootObject_ = std::move(rootObject);
}

Display::~Display() = default;

DisplayObject* Display::find(ObjectId id) {
  DisplayObject** p = registry_.find(id);
  return p ? *p : nullptr;
}

const DisplayObject* Display::find(ObjectId id) const {
  DisplayObject* const* p = registry_.find(id);
  return p ? *p : nullptr;
}

ObjectId Display::adopt(ObjectId parentId, std::unique_ptr<DisplayObject> object) {
  DisplayObject* parent = find(parentId);
  // An unknown parent, or one that is not a group, is replaced by the root. A new object thus gets
  // a place whatever id was passed, and the sized newImage variants rely on that when they use
  // find's result unchecked.
  if (!parent || parent->kind != Kind::Group) parent = rootObject_.get();
  object->id = registry_.insert(object.get());
  object->parent = parent;
  // Copied before the move below, which leaves `object` empty.
  ObjectId id = object->id;
  parent->children.push_back(std::move(object));
  return id;
}

ObjectId Display::newGroup(ObjectId parent) {
  auto o = std::make_unique<DisplayObject>();
  o->kind = Kind::Group;
  return adopt(parent, std::move(o));
}

ObjectId Display::newImage(ObjectId parent, const std::string& path) {
  auto o = std::make_unique<DisplayObject>();
  o->kind = Kind::Image;
  o->image = path;
  o->name = path;
  // On failure the natural size stays zero, and that zero marks the image as waiting for
  // imageSized.
  if (auto size = resources_.imageSize(path)) {
    o->naturalWidth = size->width;
    o->naturalHeight = size->height;
  } else {
    console_.print("Missing image: " + path);
  }
  o->width = o->naturalWidth;
  o->height = o->naturalHeight;
  return adopt(parent, std::move(o));
}

ObjectId Display::newImage(ObjectId parent, const std::string& path, float width, float height) {
  ObjectId id = newImage(parent, path);
  DisplayObject* o = find(id);
  o->width = width;
  o->height = height;
  return id;
}

ObjectId Display::newImageWide(ObjectId parent, const std::string& path, float width) {
  ObjectId id = newImage(parent, path);
  DisplayObject* o = find(id);
  o->width = width;
  // A 200 by 100 picture asked for at width 50 gets height 50 * 100 / 200 = 25. With no natural
  // size yet, height 0 stands for "not given", and imageSizedIn fills it in later.
  o->height = o->naturalWidth > 0 ? width * o->naturalHeight / o->naturalWidth : 0;
  return id;
}

ObjectId Display::newImageTall(ObjectId parent, const std::string& path, float height) {
  ObjectId id = newImage(parent, path);
  DisplayObject* o = find(id);
  o->height = height;
  o->width = o->naturalHeight > 0 ? height * o->naturalWidth / o->naturalHeight : 0;
  return id;
}

void Display::imageSized(const std::string& path, Size natural) {
  // Both sides must be positive, as imageSizedIn divides by either of them.
  if (natural.width > 0 && natural.height > 0) imageSizedIn(*rootObject_, path, natural);
}

void Display::imageSizedIn(DisplayObject& o, const std::string& path, Size natural) {
  // An image that already has a natural size is left alone, so telling the same size twice changes
  // nothing.
  if (o.kind == Kind::Image && o.image == path && o.naturalWidth <= 0 && o.naturalHeight <= 0) {
    o.naturalWidth = natural.width;
    o.naturalHeight = natural.height;
    if (o.width <= 0 && o.height <= 0) {
      o.width = natural.width;
      o.height = natural.height;
    } else if (o.height <= 0) {
      // Only the width was given: 50 wide with a 200 by 100 picture becomes 25 high, just as
      // newImageWide would have made it.
      o.height = o.width * natural.height / natural.width;
    } else if (o.width <= 0) {
      o.width = o.height * natural.width / natural.height;
    }
  }
  for (auto& child : o.children) imageSizedIn(*child, path, natural);
}

ObjectId Display::newText(ObjectId parent, const std::string& text, const std::string& font, float size,
                          Color color) {
  auto o = std::make_unique<DisplayObject>();
  o->kind = Kind::Text;
  o->text = text;
  o->font = font;
  o->fontSize = size;
  o->color = color;
  o->name = text;
  fitToText(*o, resources_);
  return adopt(parent, std::move(o));
}

void Display::setText(ObjectId id, const std::string& text) {
  DisplayObject* o = find(id);
  if (!o || o->kind != Kind::Text) return;
  o->text = text;
  fitToText(*o, resources_);
}

ObjectId Display::newRoundedRect(ObjectId parent, float width, float height, float radius, Color fill) {
  auto o = std::make_unique<DisplayObject>();
  o->kind = Kind::RoundedRect;
  o->width = o->naturalWidth = width;
  o->height = o->naturalHeight = height;
  o->cornerRadius = radius;
  o->color = fill;
  return adopt(parent, std::move(o));
}

namespace {

// Where `o` stands among its parent's children.
auto slotOf(const DisplayObject& o) {
  // Needs a parent, so callers rule out the root before coming here.
  auto& siblings = o.parent->children;
  return std::find_if(siblings.begin(), siblings.end(), [&o](const auto& c) { return c.get() == &o; });
}

}  // namespace

void Display::unregister(DisplayObject& object) {
  // The whole subtree leaves the registry, so ids of descendants stop resolving at once too,
  // though their memory is still there.
  registry_.erase(object.id);
  for (auto& child : object.children) unregister(*child);
}

void Display::remove(ObjectId id) {
  DisplayObject* o = find(id);
  if (!o || o == rootObject_.get()) return;
  DisplayObject* parent = o->parent;
  auto it = slotOf(*o);
  unregister(*o);
  // Ownership moves to the graveyard before the erase, which would otherwise destroy an object
  // whose own handler may be the caller.
  graveyard_.push_back(std::move(*it));
  parent->children.erase(it);
  graveyard_.back()->parent = nullptr;
}

// Raw pointers to removed objects dangle from here on, so call it only when no walk or handler is
// still using one.
void Display::collectGarbage() { graveyard_.clear(); }

void Display::insert(ObjectId parentId, ObjectId childId) {
  DisplayObject* parent = find(parentId);
  DisplayObject* child = find(childId);
  if (!parent || !child || parent->kind != Kind::Group || child == rootObject_.get()) return;
  // The walk starts at `parent` itself, so putting an object into itself is refused as well.
  for (DisplayObject* a = parent; a; a = a->parent)
    if (a == child) return;  // would make a cycle
  auto it = slotOf(*child);
  std::unique_ptr<DisplayObject> owned = std::move(*it);
  // The erase uses the old parent and comes before the push_back, which could invalidate `it` when
  // both parents are the same. Position and scale are kept, so the object may shift on screen
  // under a group with another transform.
  child->parent->children.erase(it);
  owned->parent = parent;
  parent->children.push_back(std::move(owned));
}

void Display::toFront(ObjectId id) {
  DisplayObject* o = find(id);
  if (!o || !o->parent) return;
  // Inserting into the parent it already has moves the object to the end of the list, which is
  // drawn last.
  insert(o->parent->id, id);
}

void Display::toBack(ObjectId id) {
  DisplayObject* o = find(id);
  if (!o || !o->parent) return;
  auto it = slotOf(*o);
  // With children A, B, C and `it` at C, the rotation gives C, A, B: the others keep their order.
  std::rotate(o->parent->children.begin(), it, it + 1);
}

namespace {

// Maps a point of `o`'s parent space into content space.
Point toContent(const DisplayObject* parent, Point p) {
  // Each group scales first and then adds its own position. A point at x 10 in a group at 100 with
  // scale 2 becomes 120; an outer group at 5 with scale 0.5 makes that 65.
  for (const DisplayObject* g = parent; g; g = g->parent) {
    p.x = g->x + g->xScale * p.x;
    p.y = g->y + g->yScale * p.y;
  }
  return p;
}

// A negative scale swaps the corners, so the smaller coordinate is picked on each axis.
Rect normalised(Point a, Point b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect unite(const Rect& a, const Rect& b) {
  float l = std::min(a.left, b.left), t = std::min(a.top, b.top);
  float r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return Rect{l, t, r - l, btm - t};
}

}  // namespace

Rect Display::boundsOf(const DisplayObject& o) const {
  if (o.kind == Kind::Group) {
    bool any = false;
    Rect box;
    for (const auto& child : o.children) {
      if (!child->visible) continue;
      Rect b = boundsOf(*child);
      // The first box is taken as it is; uniting it with the untouched `box` would mix in a
      // rectangle that belongs to no child.
      box = any ? unite(box, b) : b;
      any = true;
    }
    if (!any) {
      // A group with nothing visible still has a place: an empty box at its origin.
      Point origin = toContent(o.parent, {o.x, o.y});
      return Rect{origin.x, origin.y, 0, 0};
    }
    return box;
  }
  // At x 100, width 40, xScale 2 and anchor 0.5, w is 80 and the box runs from 60 to 140 before
  // the ancestors' transforms.
  float w = o.width * o.xScale, h = o.height * o.yScale;
  Point a{o.x - o.anchorX * w, o.y - o.anchorY * h};
  Point b{a.x + w, a.y + h};
  return normalised(toContent(o.parent, a), toContent(o.parent, b));
}

Rect Display::bounds(ObjectId id) const {
  const DisplayObject* o = find(id);
  return o ? boundsOf(*o) : Rect{};
}

Point Display::worldCenter(ObjectId id) const {
  Rect b = bounds(id);
  return {b.centerX(), b.centerY()};
}

bool Display::effectivelyVisible(ObjectId id) const {
  for (const DisplayObject* o = find(id); o; o = o->parent)
    if (!o->visible) return false;
  // A dead id skips the loop above, so this last lookup is what makes it false.
  return find(id) != nullptr;
}

Origin Display::originOf(ObjectId id) const {
  for (const DisplayObject* o = find(id); o; o = o->parent)
    if (o->origin) return o->origin;
  return 0;
}

void Display::hitTestInto(const DisplayObject& o, Point p, std::vector<ObjectId>& out) const {
  if (!o.visible || !o.interactive) return;
  // Children come before their parent and the last child first, which yields the topmost-first
  // order.
  for (auto it = o.children.rbegin(); it != o.children.rend(); ++it) hitTestInto(**it, p, out);
  if (o.onTouch && boundsOf(o).contains(p)) out.push_back(o.id);
}

std::vector<ObjectId> Display::hitTest(Point p) const {
  std::vector<ObjectId> out;
  hitTestInto(*rootObject_, p, out);
  return out;
}

void Display::renderObject(const DisplayObject& o, RenderTarget& target, float parentAlpha) const {
  if (!o.visible) return;
  // Alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25. Clamping each object keeps a value
  // above 1 from undoing a parent's fade.
  float alpha = parentAlpha * std::clamp(o.alpha, 0.0f, 1.0f);
  if (alpha <= 0) return;
  switch (o.kind) {
    case Kind::Group:
      for (const auto& child : o.children) renderObject(*child, target, alpha);
      break;
    case Kind::Image:
      // An image not yet read is not drawn, even when it was given a size.
      if (o.naturalWidth > 0) target.drawImage(o.image, boundsOf(o), alpha);
      break;
    case Kind::Text:
      target.drawText(o.text, o.font, o.fontSize, o.color, boundsOf(o), alpha);
      break;
    case Kind::RoundedRect: {
      // The corner radius takes the smaller axis scale at each level: 2 by 0.5 inside a group
      // scaled by 2 gives 0.5 * 2 = 1, so a radius of 10 stays 10.
      float scale = std::min(std::fabs(o.xScale), std::fabs(o.yScale));
      for (const DisplayObject* g = o.parent; g; g = g->parent) scale *= std::min(std::fabs(g->xScale), std::fabs(g->yScale));
      target.fillRoundedRect(boundsOf(o), o.cornerRadius * scale, o.color, alpha);
      break;
    }
  }
}

void Display::render(RenderTarget& target) const { renderObject(*rootObject_, target, 1.0f); }

}  // namespace pf
