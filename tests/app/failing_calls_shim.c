/* Preloaded into the game by the failing-calls test: one kind of call on one path
 * fails as a disk or the kernel may fail it, with the errno POBBLETON_FAIL_ERRNO
 * (EIO when unset).
 *   POBBLETON_FAIL_LISTING=<folder, as /proc names it>: a listing of that folder
 *     is cut short: once it has given one entry besides "." and "..", every
 *     further read of its entries fails.
 *   POBBLETON_FAIL_STAT=<path>: the first stat of exactly that path fails. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failure(void) {
  const char* e = getenv("POBBLETON_FAIL_ERRNO");
  return e && *e ? atoi(e) : EIO;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int listingWatched(DIR* dir) {
  const char* folder = getenv("POBBLETON_FAIL_LISTING");
  if (!folder || !*folder) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd(dir));
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  return strcmp(path, folder) == 0;
}

static int isDot(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

static int listingCut;

#define READER(name, entry)                               \
  struct entry* name(DIR* dir) {                          \
    int watched = listingWatched(dir);                    \
    if (watched && listingCut) {                          \
      errno = failure();                                  \
      return NULL;                                        \
    }                                                     \
    struct entry* e = NEXT(name)(dir);                    \
    if (watched && e && !isDot(e->d_name)) listingCut = 1; \
    return e;                                             \
  }
READER(readdir, dirent)
READER(readdir64, dirent64)

static int statFailed;

static int statFails(const char* path) {
  const char* watched = getenv("POBBLETON_FAIL_STAT");
  if (statFailed || !watched || !*watched || strcmp(path, watched) != 0) return 0;
  statFailed = 1;
  errno = failure();
  return 1;
}

int stat(const char* path, struct stat* info) { return statFails(path) ? -1 : NEXT(stat)(path, info); }
int stat64(const char* path, struct stat64* info) { return statFails(path) ? -1 : NEXT(stat64)(path, info); }
