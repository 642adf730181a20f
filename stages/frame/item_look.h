#pragma once
// What the items of a world look like and sound like: the world's item kind.
#include <memory>
#include <string>
#include <string_view>

#include "stages/frame/stage_script.h"

namespace frame {

class ItemLook {
 public:
  virtual ~ItemLook() = default;
  // Paths below the image root and the sound root. The form is the token's.
  virtual std::string image(ItemKind kind, const std::string& colour, std::string_view form) const = 0;
  virtual std::string itemId(const std::string& colour, std::string_view form) const = 0;
  virtual std::string voice(const std::string& itemId) const = 0;
  // An item's width is W divided by this.
  virtual float widthDivisor(std::string_view /*form*/) const { return 6.4f; }
};

// World 1: a coloured disc and the outline of its colour; the colour is the id.
class ColourDiscs : public ItemLook {
 public:
  std::string image(ItemKind kind, const std::string& colour, std::string_view) const override {
    return "circle/circle_" + colour + (kind == ItemKind::Piece ? ".png" : "_target.png");
  }
  std::string itemId(const std::string& colour, std::string_view) const override { return colour; }
  std::string voice(const std::string& itemId) const override { return "color/" + itemId + ".mp3"; }
};

// World 2: one shape of the stage in two sizes. The form is the size word; the
// id is "<colour>_<size word>", and the voice names the size only.
class SizedShapes : public ItemLook {
 public:
  static constexpr std::string_view Big = "Big", Small = "Small";
  explicit SizedShapes(std::string shape) : shape_(std::move(shape)) {}
  std::string image(ItemKind kind, const std::string& colour, std::string_view) const override {
    return shape_ + "/" + shape_ + "_" + colour + (kind == ItemKind::Piece ? ".png" : "_target.png");
  }
  std::string itemId(const std::string& colour, std::string_view size) const override {
    return colour + "_" + std::string(size);
  }
  std::string voice(const std::string& itemId) const override {
    return "size/" + itemId.substr(itemId.find('_') + 1) + ".mp3";
  }
  float widthDivisor(std::string_view size) const override { return size == Small ? 10.66f : 6.4f; }

 private:
  std::string shape_;
};

// World 3: coloured shapes. The form is the shape word ("Circle", "oval", ...);
// the id is "<colour>#<shape word>", the images sit under the word in lower case.
class ColouredShapes : public ItemLook {
 public:
  std::string image(ItemKind kind, const std::string& colour, std::string_view shapeWord) const override {
    std::string stem = lowerCase(shapeWord);
    return stem + "/" + stem + "_" + colour + (kind == ItemKind::Piece ? ".png" : "_target.png");
  }
  std::string itemId(const std::string& colour, std::string_view shapeWord) const override {
    return colour + "#" + std::string(shapeWord);
  }
  std::string voice(const std::string& itemId) const override {
    return "Shape/" + itemId.substr(itemId.find('#') + 1) + ".mp3";
  }

 private:
  static std::string lowerCase(std::string_view word) {
    std::string out(word);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
  }
};

}  // namespace frame
