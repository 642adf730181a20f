#pragma once
// Where the software renderer draws straight onto the window's own surface,
// pixel for pixel, the game can write those pixels itself: SDL's own blits
// there are slow (scaling), or copy past the cache (the layer's copy).
#include <SDL.h>

#include <cstddef>

namespace pf::sdl {

// The window's surface `renderer` draws onto, with no render target, viewport
// offset or scale between them; null for any other renderer or state.
SDL_Surface* windowSurfaceDrawnOneToOne(SDL_Renderer* renderer);

// The pixel at `x`, `y` of `s`, a surface of 32-bit pixels.
inline Uint32* pixelAt(SDL_Surface& s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) + std::ptrdiff_t(y) * s.pitch) + x;
}

}  // namespace pf::sdl
