#pragma once
// What changed on the output between two frames, worked out from their draw
// calls. A pixel whose covering calls are the same, in the same order, in both
// frames shows the same colour; so the calls both frames share (in order) need
// no redrawing, and only the boxes of the others, old and new, are damaged.
#include <SDL.h>

#include <vector>

#include "draw_call.h"
#include "letterbox.h"

namespace pf::sdl {

// Marks in `keptBefore` / `keptNow` the calls of a common subsequence of the two
// frames: the matching start and end, and the longest common run between them.
void matchCalls(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now, std::vector<bool>& keptBefore,
                std::vector<bool>& keptNow);

// The whole output pixels a call may touch (rounding and filtering included),
// within `clip`; empty when it lies outside it.
SDL_Rect damageOf(const DrawCall& call, const Letterbox& box, const SDL_Rect& clip);

bool overlaps(const SDL_Rect& a, const SDL_Rect& b);

// Adds `r` to a set of boxes that never overlap, merging it with every box it
// overlaps into their bounding box, until none overlap. False if `r` added nothing.
bool addDisjoint(std::vector<SDL_Rect>& boxes, SDL_Rect r);

}  // namespace pf::sdl
