/*
 * Turns a font name and a size into a measured or rendered line of text. Both measuring and
 * rendering pass through resolve, which settles a name on one file, and open, which hands out that
 * file's single face at the size asked. Resolved names, open faces and files that failed to open
 * are kept as long as the FontBook. Since a face is shared and resized in place, a font pointer
 * from open keeps its size only until the next open of the same file.
 */
#include "fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/files.h"

namespace pf::sdl {

namespace fs = std::filesystem;

namespace {

bool isFontFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".ttf" || ext == ".otf";
}

// The cast to unsigned char matters: isspace is undefined for negative values, which UTF-8 bytes
// can be. A blank string comes out empty, so readAliases skips it.
std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

}  // namespace

FontBook::FontBook(SDL_Renderer* renderer, std::string resourceDir)
    : renderer_(renderer), dir_(std::move(resourceDir)) {}

void FontBook::readAliases() {
  // Set before reading, so a missing aliases file is not looked for again.
  aliasesRead_ = true;
  std::ifstream in(fs::path(dir_) / "fonts" / "aliases.txt");
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string alias = trim(line.substr(0, tab)), file = trim(line.substr(tab + 1));
    if (!alias.empty() && !file.empty()) aliases_[alias] = "fonts/" + file;
  }
}

std::optional<std::string> FontBook::firstFontFile() const {
  std::vector<std::string> files;
  for (const auto& entry : Files::entriesOf((fs::path(dir_) / "fonts").string())) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && isFontFile(entry.path())) files.push_back(entry.path().filename().string());
  }
  if (files.empty()) return std::nullopt;
  // Directory order is unspecified; sorting keeps the fallback font the same from run to run.
  std::sort(files.begin(), files.end());
  return "fonts/" + files.front();
}

std::optional<std::string> FontBook::resolve(const std::string& name) {
  if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
  if (!aliasesRead_) readAliases();
  std::optional<std::string> file;
  std::error_code ec;
  // An alias whose file is missing falls through to the name itself as a file in fonts/.
  if (auto a = aliases_.find(name); a != aliases_.end() && fs::is_regular_file(fs::path(dir_) / a->second, ec))
    file = a->second;
  else if (!name.empty() && fs::is_regular_file(fs::path(dir_) / "fonts" / name, ec))
    file = "fonts/" + name;
  if (!file) {
    file = firstFontFile();
    // An empty name asks for the default font, which is not worth a line.
    if (console_ && !name.empty())
      console_->print(file ? "Font '" + name + "' not found; using " + *file
                           : "Font '" + name + "' not found and fonts/ holds no font: text is not drawn");
  }
  // A failed lookup is stored too, so its message is printed once per name.
  return resolved_[name] = file;
}

TTF_Font* FontBook::open(const std::string& name, int pixelSize) {
  auto file = resolve(name);
  if (!file || unopenable_.count(*file)) return nullptr;
  // Opening a face costs far more than resizing it: one face per file, set to
  // the size each use asks for.
  if (auto it = faces_.find(*file); it != faces_.end()) {
    // If resizing fails, the recorded size stays as it was: this call gets null and a later one
    // tries again.
    if (it->second.size != pixelSize && TTF_SetFontSize(it->second.font.get(), pixelSize) == 0)
      it->second.size = pixelSize;
    return it->second.size == pixelSize ? it->second.font.get() : nullptr;
  }
  FontPtr font(TTF_OpenFont((fs::path(dir_) / *file).string().c_str(), pixelSize));
  if (!font) {
    if (console_) console_->print("Cannot open font " + *file + ": " + TTF_GetError());
    unopenable_[*file] = true;
    return nullptr;
  }
  Face& face = faces_[*file];
  face.font = std::move(font);
  face.size = pixelSize;
  return face.font.get();
}

Size FontBook::measure(const std::string& name, float size, const std::string& text) {
  int px = std::max(1, int(std::lround(size)));
  TTF_Font* font = open(name, px);
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
    return Size{0.6f * size * float(text.size()), 1.2f * size};  // a rough box keeps layout going
  // Scale back from the whole pixel size the font was opened at.
  float k = size / float(px);
  return Size{float(w) * k, float(h) * k};
}

SDL_Texture* FontBook::render(const std::string& name, int pixelSize, const std::string& text, SDL_Color colour) {
  if (text.empty()) return nullptr;
  auto file = resolve(name);
  if (!file) return nullptr;
  // Alpha is left out of the key, so it must not reach the pixels either.
  colour.a = 255;
  Uint32 rgb = (Uint32(colour.r) << 16) | (Uint32(colour.g) << 8) | colour.b;
  // Keyed by file, so two names for one font share their lines.
  auto key = std::make_tuple(*file, pixelSize, text, rgb);
  if (TexturePtr* t = lines_.find(key)) return t->get();
  TTF_Font* font = open(name, pixelSize);
  if (!font) return nullptr;
  SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
  if (!surface) return nullptr;
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  // Charged at four bytes a pixel: a 200x30 line counts 24000. The cache owns the texture; callers
  // only borrow it.
  return lines_.insert(key, std::move(texture), std::size_t(surface->w) * std::size_t(surface->h) * 4).get();
}

}  // namespace pf::sdl
