// The backend's drawing: calls recorded as the display walks its tree, then
// painted in order when the frame ends, onto the window or into the layer.
#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <set>
#include <string>

#include "backend.h"
#include "unit_byte.h"

namespace pf::sdl {

namespace {

constexpr Ms kAskAgainEvery = 250;

SDL_FRect toSdl(const Rect& r) { return SDL_FRect{r.left, r.top, r.width, r.height}; }

void collectImages(const DisplayObject& o, std::set<std::string>& out) {
  if (o.kind == Kind::Image && !o.image.empty()) out.insert(o.image);
  for (const auto& child : o.children) collectImages(*child, out);
}

}  // namespace

void Backend::forgetLeftScenes() {
  const DisplayObject* root = platform_->display.find(platform_->display.root());
  if (!root) return;
  std::vector<ObjectId> views;
  for (const auto& child : root->children) views.push_back(child->id);
  bool left = std::any_of(views_.begin(), views_.end(),
                          [&](ObjectId v) { return std::find(views.begin(), views.end(), v) == views.end(); });
  views_ = std::move(views);
  if (!left) return;
  std::set<std::string> used;
  collectImages(*root, used);
  images_.screenCame(used);
  images_.forget(used);
#ifdef __GLIBC__
  // The pictures' pixels were decoded on workers, in their own heaps: hand what
  // they freed back to the system, or the process keeps its high-water mark.
  malloc_trim(0);
#endif
}

void Backend::askAgainForRefusedPictures() {
  const Ms now = platform_->scheduler.now();
  if (now < nextAskAgain_) return;
  nextAskAgain_ = now + kAskAgainEvery;
  ImageCache::AskedAgain asked = images_.askAgain();
  for (const auto& [path, size] : asked.sized) platform_->display.imageSized(path, size);
  // Its calls are the same as before it came: only a frame drawn whole (the layer too) shows it.
  if (asked.redecoding) layer_.invalidate();
}

void Backend::drawImage(const std::string& path, const Rect& dst, float alpha) {
  // Decided, and the copy made, as the call is made, so painting it later only copies.
  DrawCall call = DrawCall::image(path, dst, alpha);
  call.way = images_.wayToDraw(path, frameBox_.toOutput(dst));
  layer_.record(std::move(call));
}

void Backend::drawText(const std::string& text, const std::string& font, float size, Color color, const Rect& dst,
                       float alpha) {
  layer_.record(DrawCall::text(text, font, size, color, dst, alpha));
}

void Backend::fillRoundedRect(const Rect& dst, float radius, Color fill, float alpha) {
  layer_.record(DrawCall::roundedRect(dst, radius, fill, alpha));
}

void Backend::paint(const DrawCall& call) {
  switch (call.kind) {
    case DrawCall::Kind::Image:
      paintImage(call);
      break;
    case DrawCall::Kind::Text:
      paintText(call);
      break;
    case DrawCall::Kind::RoundedRect:
      paintRoundedRect(call);
      break;
  }
}

SDL_Rect Backend::cover(const DrawCall& call) {
  if (call.kind != DrawCall::Kind::Image) return SDL_Rect{0, 0, 0, 0};
  return images_.coverOf(call.name, toSdl(frameBox_.toOutput(call.dst)), call.alpha);
}

void Backend::paintImage(const DrawCall& call) {
  images_.draw(call.name, toSdl(frameBox_.toOutput(call.dst)), call.alpha, call.way);
}

void Backend::paintText(const DrawCall& call) {
  // Rendered at the output's own pixel size so letters stay sharp at any window size.
  int pixelSize = std::max(1, int(std::lround(call.size * frameBox_.scale)));
  SDL_Color colour{unitToByte(call.color.r), unitToByte(call.color.g), unitToByte(call.color.b), 255};
  SDL_Texture* texture = fonts_.render(call.font, pixelSize, call.name, colour);
  if (!texture) return;
  SDL_SetTextureAlphaMod(texture, unitToByte(call.color.a * call.alpha));
  SDL_FRect out = toSdl(frameBox_.toOutput(call.dst));
  SDL_RenderCopyF(renderer_.get(), texture, nullptr, &out);
}

// A white disc with a soft one-pixel rim; its quarters are the rounded corners.
SDL_Texture* Backend::disc(int radius) {
  if (TexturePtr* t = discs_.find(radius)) return t->get();
  int d = radius * 2;
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, d, d, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  SDL_LockSurface(surface.get());
  for (int y = 0; y < d; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < d; ++x) {
      float dx = float(x) + 0.5f - float(radius), dy = float(y) + 0.5f - float(radius);
      float coverage = std::clamp(float(radius) - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      row[x] = (Uint32(unitToByte(coverage)) << 24) | 0xFFFFFFu;
    }
  }
  SDL_UnlockSurface(surface.get());
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_.get(), surface.get()));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return discs_.insert(radius, std::move(texture), std::size_t(d) * std::size_t(d) * 4).get();
}

void Backend::paintRoundedRect(const DrawCall& call) {
  SDL_Renderer* r = renderer_.get();
  const Color& fill = call.color;
  Rect o = frameBox_.toOutput(call.dst);
  // Whole pixels throughout, so the corners and the bands meet without seams or overlaps.
  int left = int(std::lround(o.left)), top = int(std::lround(o.top));
  int right = int(std::lround(o.right())), bottom = int(std::lround(o.bottom()));
  int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  int rad = std::min({int(std::lround(call.size * frameBox_.scale)), w / 2, h / 2});
  Uint8 a = unitToByte(fill.a * call.alpha);
  SDL_SetRenderDrawColor(r, unitToByte(fill.r), unitToByte(fill.g), unitToByte(fill.b), a);
  SDL_Texture* corner = rad > 0 ? disc(rad) : nullptr;
  if (!corner) {
    SDL_Rect all{left, top, w, h};
    SDL_RenderFillRect(r, &all);
    return;
  }
  SDL_SetTextureColorMod(corner, unitToByte(fill.r), unitToByte(fill.g), unitToByte(fill.b));
  SDL_SetTextureAlphaMod(corner, a);
  const SDL_Rect quarters[4][2] = {
      {{0, 0, rad, rad}, {left, top, rad, rad}},
      {{rad, 0, rad, rad}, {right - rad, top, rad, rad}},
      {{0, rad, rad, rad}, {left, bottom - rad, rad, rad}},
      {{rad, rad, rad, rad}, {right - rad, bottom - rad, rad, rad}},
  };
  for (const auto& q : quarters) SDL_RenderCopy(r, corner, &q[0], &q[1]);
  const SDL_Rect bands[3] = {
      {left + rad, top, w - 2 * rad, h},
      {left, top + rad, rad, h - 2 * rad},
      {right - rad, top + rad, rad, h - 2 * rad},
  };
  for (const auto& b : bands)
    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r, &b);
}

}  // namespace pf::sdl
