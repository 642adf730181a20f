/* Preloaded into the game by the ending test: every sound decode never returns,
 * as a decoder stuck inside a damaged file would not. It says so once on stdout,
 * then waits without using the processor. */
#include <string.h>
#include <unistd.h>

struct SDL_RWops;
struct Mix_Chunk;

struct Mix_Chunk* Mix_LoadWAV_RW(struct SDL_RWops* src, int freesrc) {
  (void)src, (void)freesrc;
  static const char line[] = "stuck in a decode\n";
  if (write(1, line, strlen(line)) < 0) return 0;
  for (;;) pause();
}
