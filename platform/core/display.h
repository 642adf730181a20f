#pragma once
// The display tree: groups own their children; everyone else holds ObjectIds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "console.h"
#include "geometry.h"
#include "handle.h"

namespace pf {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  Point point;       // content units
  Point start;       // where this touch began
  ObjectId target;   // the object receiving the event
};

// Return true when the event was handled; false lets it pass to the object below.
using TouchHandler = std::function<bool(const TouchEvent&)>;

enum class Kind { Group, Image, Text, RoundedRect };

struct ButtonState;

class DisplayObject {
 public:
  ObjectId id;
  Kind kind = Kind::Group;
  std::string name;  // free label, for tests and the console

  float x = 0, y = 0;
  float xScale = 1, yScale = 1;
  float alpha = 1;
  bool visible = true;
  bool interactive = true;  // false: this subtree takes no touches (a scene fading away)
  float anchorX = 0.5f, anchorY = 0.5f;  // groups ignore anchors: their origin is (x, y)

  float width = 0, height = 0;                // size before scaling, content units
  float naturalWidth = 0, naturalHeight = 0;  // image pixels or measured text

  std::string image;  // Image: path below the resource root
  std::string text, font;  // Text
  float fontSize = 0;
  Color color;        // Text colour, or RoundedRect fill
  float cornerRadius = 0;

  TouchHandler onTouch;
  std::unique_ptr<ButtonState> button;  // set on button groups
  Origin origin = 0;  // set on a scene's view: the scene whose objects lie below

  DisplayObject* parent = nullptr;  // non-owning back link
  std::vector<std::unique_ptr<DisplayObject>> children;

  DisplayObject();
  ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  void setPosition(float px, float py) { x = px; y = py; }
  void setScale(float s) { xScale = yScale = s; }
  float contentWidth() const { return width * xScale; }
  float contentHeight() const { return height * yScale; }
};

class Display {
 public:
  Display(ResourceInfo& resources, Console& console);
  ~Display();

  ObjectId root() const { return root_; }

  ObjectId newGroup(ObjectId parent);
  // An image at its natural size (or, when given, at width/height). A missing file
  // still gives an object, of size zero unless a size is given, and a console line.
  ObjectId newImage(ObjectId parent, const std::string& path);
  ObjectId newImage(ObjectId parent, const std::string& path, float width, float height);
  // An image `width` wide whose height follows the image's own proportions.
  ObjectId newImageWide(ObjectId parent, const std::string& path, float width);
  // An image `height` high whose width follows the image's own proportions.
  ObjectId newImageTall(ObjectId parent, const std::string& path, float height);
  // The size of a picture that could not be read when objects showing it were
  // made has come: they take the size they would have had, each side not given
  // following the picture's own proportions.
  void imageSized(const std::string& path, Size natural);
  ObjectId newText(ObjectId parent, const std::string& text, const std::string& font, float size, Color color);
  ObjectId newRoundedRect(ObjectId parent, float width, float height, float radius, Color fill);

  DisplayObject* find(ObjectId id);
  const DisplayObject* find(ObjectId id) const;
  bool alive(ObjectId id) const { return find(id) != nullptr; }

  // Removes the object and its subtree at once from lookups, drawing and touch;
  // the memory goes at the next safe point, so a caller deep in a walk is unharmed.
  void remove(ObjectId id);
  void collectGarbage();

  // Moves `child` to the top of `parent`'s children.
  void insert(ObjectId parent, ObjectId child);
  void toFront(ObjectId id);
  void toBack(ObjectId id);

  void setText(ObjectId id, const std::string& text);

  // Axis-aligned box in content units, with every ancestor's transform applied.
  Rect bounds(ObjectId id) const;
  // Centre of an object's box in content units.
  Point worldCenter(ObjectId id) const;
  bool effectivelyVisible(ObjectId id) const;
  // The origin of the nearest group above the object (itself included) that has one.
  Origin originOf(ObjectId id) const;

  // Objects with a touch handler under the point, topmost first; invisible and
  // non-interactive subtrees are skipped, alpha does not matter.
  std::vector<ObjectId> hitTest(Point p) const;

  void render(RenderTarget& target) const;
  ResourceInfo& resources() { return resources_; }

 private:
  ObjectId adopt(ObjectId parent, std::unique_ptr<DisplayObject> object);
  void unregister(DisplayObject& object);
  Rect boundsOf(const DisplayObject& o) const;
  void imageSizedIn(DisplayObject& o, const std::string& path, Size natural);
  void hitTestInto(const DisplayObject& o, Point p, std::vector<ObjectId>& out) const;
  void renderObject(const DisplayObject& o, RenderTarget& target, float parentAlpha) const;

  ResourceInfo& resources_;
  Console& console_;
  SlotMap<DisplayObject*, ObjectTag> registry_;
  std::unique_ptr<DisplayObject> rootObject_;
  ObjectId root_;
  std::vector<std::unique_ptr<DisplayObject>> graveyard_;
};

}  // namespace pf
