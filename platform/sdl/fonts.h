#pragma once
// Fonts by the names the game uses, resolved through fonts/aliases.txt
// (lines "alias<TAB>file"), and rendered lines of text kept for reuse.
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "lru_cache.h"
#include "platform/core/console.h"
#include "platform/core/geometry.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class FontBook {
 public:
  FontBook(SDL_Renderer* renderer, std::string resourceDir);
  void setConsole(Console* console) { console_ = console; }

  // Size of one line in content units: measured at the nominal size, so layout
  // does not depend on the window.
  Size measure(const std::string& font, float size, const std::string& text);
  // The line rendered in `colour` (its alpha aside) at `pixelSize`; null if
  // there is nothing to draw or no font. Made in its colour, not tinted as it
  // is drawn: the software renderer blends a tinted texture much more slowly.
  SDL_Texture* render(const std::string& font, int pixelSize, const std::string& text, SDL_Color colour);

  // The file a font name resolves to, below the resource directory; nullopt if none.
  std::optional<std::string> resolve(const std::string& name);

 private:
  void readAliases();
  std::optional<std::string> firstFontFile() const;
  TTF_Font* open(const std::string& name, int pixelSize);

  SDL_Renderer* renderer_;
  std::string dir_;
  Console* console_ = nullptr;
  bool aliasesRead_ = false;
  std::map<std::string, std::string> aliases_;
  std::map<std::string, std::optional<std::string>> resolved_;
  std::map<std::string, bool> unopenable_;
  struct Face {
    FontPtr font;
    int size = 0;  // the pixel size it is set to now
  };
  std::map<std::string, Face> faces_;  // by file
  LruCache<std::tuple<std::string, int, std::string, Uint32>, TexturePtr> lines_{256, 8u << 20};
};

}  // namespace pf::sdl
