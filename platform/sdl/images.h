#pragma once
// Image textures, one per path below the resource directory, loaded on first use
// and kept for the life of the renderer (the game's image set is fixed).
#include <map>
#include <optional>
#include <string>

#include "platform/core/console.h"
#include "platform/core/geometry.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class ImageCache {
 public:
  ImageCache(SDL_Renderer* renderer, std::string resourceDir);
  void setConsole(Console* console) { console_ = console; }

  // Draws `path` into `dst` (output pixels) at `alpha`; false (with one console
  // line, the first time) if it cannot be loaded.
  bool draw(const std::string& path, const SDL_FRect& dst, float alpha);
  std::optional<Size> size(const std::string& path);

 private:
  struct Entry {
    TexturePtr texture;
    Size size;
    bool opaque = false;  // no alpha channel: copied without blending unless faded
    TexturePtr scaled;    // the picture already at the size it keeps being drawn at
    int scaledW = 0, scaledH = 0, lastW = 0, lastH = 0;
  };
  Entry* load(const std::string& path);
  SDL_Texture* scaledCopy(Entry& e, int w, int h);

  SDL_Renderer* renderer_;
  std::string dir_;
  Console* console_ = nullptr;
  bool keepScaledCopies_ = false;
  std::map<std::string, std::optional<Entry>> entries_;  // nullopt: tried and failed
};

}  // namespace pf::sdl
