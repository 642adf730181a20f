// The yardstick for tools/measure: a bare SDL2 program on the game's render path
// (software renderer into the window, no GL) that clears and presents a 1280x800
// window at 30 frames per second until closed. Like the game, it writes the file
// POBBLETON_PRESENTED_FILE names once its first frame has been presented.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 800,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "Cannot open the window: %s\n", SDL_GetError());
    return 1;
  }
  const char* presented = std::getenv("POBBLETON_PRESENTED_FILE");
  bool told = false, quit = false;
  Uint32 next = SDL_GetTicks();
  while (!quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (!told && presented && *presented) {
      told = true;
      if (std::FILE* f = std::fopen(presented, "w")) std::fclose(f);
    }
    next += 33;
    Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, next))
      next = now;
    else
      SDL_Delay(next - now);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
