#pragma once
// What the items of a world look like and sound like.
#include <string>

#include "stages/frame/stage_script.h"

namespace frame {

class ItemLook {
 public:
  virtual ~ItemLook() = default;
  // Paths below the image root and the sound root.
  virtual std::string image(ItemKind kind, const std::string& colour) const = 0;
  virtual std::string itemId(const std::string& colour) const = 0;
  virtual std::string voice(const std::string& itemId) const = 0;
  virtual std::string fillImage(const std::string& colour) const = 0;
};

// World 1: a coloured disc and the outline of its colour; the colour is the id.
class ColourDiscs : public ItemLook {
 public:
  std::string image(ItemKind kind, const std::string& colour) const override {
    return "circle/circle_" + colour + (kind == ItemKind::Piece ? ".png" : "_target.png");
  }
  std::string itemId(const std::string& colour) const override { return colour; }
  std::string voice(const std::string& itemId) const override { return "color/" + itemId + ".mp3"; }
  std::string fillImage(const std::string& colour) const override { return "circle/circle_" + colour + ".png"; }
};

// The one world-1 look every colour stage shares.
inline const ColourDiscs& colourDiscs() {
  static const ColourDiscs look;
  return look;
}

}  // namespace frame
