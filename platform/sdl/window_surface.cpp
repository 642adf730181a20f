#include "window_surface.h"

namespace pf::sdl {

SDL_Surface* windowSurfaceDrawnOneToOne(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // Asking a GPU renderer's window for its surface would give it a second one.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  if (!window || SDL_GetRenderTarget(renderer)) return nullptr;
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  if (viewport.x != 0 || viewport.y != 0 || scaleX != 1 || scaleY != 1) return nullptr;
  return SDL_GetWindowSurface(window);
}

}  // namespace pf::sdl
