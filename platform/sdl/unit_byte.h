#pragma once
// SDL takes colour and alpha as bytes; the engine speaks in 0..1.
#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pf::sdl {

inline Uint8 unitToByte(float unit) { return Uint8(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255)); }

}  // namespace pf::sdl
