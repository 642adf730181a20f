/* Preloaded into the game by the kill test: every call that changes a file below
 * POBBLETON_KILL_UNDER (opening to create or truncate, writing, syncing,
 * truncating, renaming, removing) is counted, and, when POBBLETON_KILL_LOG names
 * a file, written there as one line, "call path". When POBBLETON_KILL_AT is n,
 * the process kills itself with SIGKILL just before the n-th such call, so a test
 * can stop the game between any two steps of a copy or of a database write. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_long calls;

static const char* under(void) {
  const char* dir = getenv("POBBLETON_KILL_UNDER");
  return dir && *dir ? dir : NULL;
}

static int watched(const char* path) {
  const char* dir = under();
  return dir && path && strncmp(path, dir, strlen(dir)) == 0;
}

static int watchedFd(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, size - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  return watched(path);
}

/* Raw system calls only: the shim must not call what it wraps. */
static void note(const char* call, const char* path) {
  const char* log = getenv("POBBLETON_KILL_LOG");
  long n = atomic_fetch_add(&calls, 1) + 1;
  if (log && *log) {
    char line[4200];
    int len = snprintf(line, sizeof line, "%s %s\n", call, path);
    int fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      syscall(SYS_write, fd, line, (size_t)len);
      syscall(SYS_close, fd);
    }
  }
  const char* at = getenv("POBBLETON_KILL_AT");
  if (at && *at && atol(at) == n) syscall(SYS_kill, getpid(), SIGKILL);
}

static void notePath(const char* call, const char* path) {
  if (watched(path)) note(call, path);
}

static void noteFd(const char* call, int fd) {
  char path[4096];
  if (under() && watchedFd(fd, path, sizeof path)) note(call, path);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int creates(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; }

/* The three ways to open by name; the mode is passed only when a file may be made. */
#define OPENER(name, params, args)                                        \
  int name params {                                                       \
    mode_t mode = 0;                                                      \
    if (flags & (O_CREAT | O_TMPFILE)) {                                  \
      va_list ap;                                                         \
      va_start(ap, flags);                                                \
      mode = (mode_t)va_arg(ap, int);                                     \
      va_end(ap);                                                         \
    }                                                                     \
    if (creates(flags)) notePath("open", path);                           \
    return NEXT(name) args;                                               \
  }
OPENER(open, (const char* path, int flags, ...), (path, flags, mode))
OPENER(open64, (const char* path, int flags, ...), (path, flags, mode))
OPENER(openat, (int dirfd, const char* path, int flags, ...), (dirfd, path, flags, mode))

FILE* fopen(const char* path, const char* mode) {
  if (strchr(mode, 'w') || strchr(mode, 'a')) notePath("open", path);
  return NEXT(fopen)(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  if (strchr(mode, 'w') || strchr(mode, 'a')) notePath("open", path);
  return NEXT(fopen64)(path, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  noteFd("write", fd);
  return NEXT(write)(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  noteFd("write", fd);
  return NEXT(writev)(fd, parts, count);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  noteFd("write", fd);
  return NEXT(pwrite64)(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  noteFd("write", fd);
  return NEXT(pwrite)(fd, data, size, offset);
}

int fsync(int fd) {
  noteFd("sync", fd);
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  noteFd("sync", fd);
  return NEXT(fdatasync)(fd);
}

int ftruncate64(int fd, off64_t length) {
  noteFd("truncate", fd);
  return NEXT(ftruncate64)(fd, length);
}

int ftruncate(int fd, off_t length) {
  noteFd("truncate", fd);
  return NEXT(ftruncate)(fd, length);
}

int rename(const char* from, const char* to) {
  notePath("rename", to);
  return NEXT(rename)(from, to);
}

int unlink(const char* path) {
  notePath("remove", path);
  return NEXT(unlink)(path);
}

int remove(const char* path) {
  notePath("remove", path);
  return NEXT(remove)(path);
}
