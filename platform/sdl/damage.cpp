#include "damage.h"

#include <algorithm>
#include <cmath>

namespace pf::sdl {

namespace {

// Beyond this many cells the middle is matched call by call, at the same place.
constexpr std::size_t kMaxTable = 1 << 16;

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect boundingBox(const SDL_Rect& a, const SDL_Rect& b) {
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  int r = std::max(a.x + a.w, b.x + b.w), btm = std::max(a.y + a.h, b.y + b.h);
  return SDL_Rect{l, t, r - l, btm - t};
}

}  // namespace

void matchCalls(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now, std::vector<bool>& keptBefore,
                std::vector<bool>& keptNow) {
  keptBefore.assign(before.size(), false);
  keptNow.assign(now.size(), false);
  std::size_t head = 0;
  while (head < before.size() && head < now.size() && before[head] == now[head]) keptBefore[head] = keptNow[head] = true, ++head;
  std::size_t b = before.size(), n = now.size();
  while (b > head && n > head && before[b - 1] == now[n - 1]) keptBefore[--b] = keptNow[--n] = true;
  std::size_t rows = b - head, cols = n - head;
  if (rows == 0 || cols == 0) return;
  if ((rows + 1) * (cols + 1) > kMaxTable) {
    for (std::size_t i = 0; i < std::min(rows, cols); ++i)
      if (before[head + i] == now[head + i]) keptBefore[head + i] = keptNow[head + i] = true;
    return;
  }
  // Longest common subsequence of the middles (a piece brought to the front moves
  // in the order; everything else keeps its place).
  std::vector<unsigned> table((rows + 1) * (cols + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> unsigned& { return table[i * (cols + 1) + j]; };
  for (std::size_t i = rows; i-- > 0;)
    for (std::size_t j = cols; j-- > 0;)
      at(i, j) = before[head + i] == now[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
    if (before[head + i] == now[head + j]) {
      keptBefore[head + i] = keptNow[head + j] = true;
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
}

SDL_Rect damageOf(const DrawCall& call, const Letterbox& box, const SDL_Rect& clip) {
  Rect o = box.toOutput(call.dst);
  // One pixel more each side: the renderer truncates or rounds edges, and filters.
  int left = int(std::floor(std::min(o.left, o.right()))) - 1, top = int(std::floor(std::min(o.top, o.bottom()))) - 1;
  int right = int(std::ceil(std::max(o.left, o.right()))) + 1, bottom = int(std::ceil(std::max(o.top, o.bottom()))) + 1;
  left = std::max(left, clip.x), top = std::max(top, clip.y);
  right = std::min(right, clip.x + clip.w), bottom = std::min(bottom, clip.y + clip.h);
  if (right <= left || bottom <= top) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{left, top, right - left, bottom - top};
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

bool addDisjoint(std::vector<SDL_Rect>& boxes, SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return false;
  for (const SDL_Rect& b : boxes)
    if (contains(b, r)) return false;
  // Merging can make the grown box overlap others, so go round until it does not.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
      if (overlaps(*it, r)) {
        r = boundingBox(*it, r);
        boxes.erase(it);
        merged = true;
        break;
      }
  }
  boxes.push_back(r);
  return true;
}

}  // namespace pf::sdl
