/*
 * Puts its own pthread_create, open, operator new and delete, and SDL allocator in front of the
 * real ones, so tests can make them fail or wait on demand. The guard objects and failOpens write
 * process-wide settings; the replacements read them on each call, from whichever thread, and pass
 * the call on when nothing forbids it. Thread and memory settings are atomics, while those for
 * opens share one mutex, since a rule there has several parts. With no guard alive and no failures
 * ordered, calls go through.
 */
#include "scarce.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Built on first use, as are the other settings, so a call made while other files' statics are
// still being set up finds it ready.
std::atomic<bool>& threadsRefused() {
  static std::atomic<bool> refused{false};
  return refused;
}
std::atomic<std::size_t>& largestAllowed() {
  static std::atomic<std::size_t> most{SIZE_MAX};
  return most;
}
// The thread that refuses workers their memory keeps its own.
thread_local bool keepsItsMemory = false;
// The limit itself is refused: at 200, a request for 199 bytes passes and one for 200 does not.
bool refused(std::size_t bytes) { return bytes >= largestAllowed().load() && !keepsItsMemory; }
std::atomic<bool>& sdlRefuses() {
  static std::atomic<bool> too{true};
  return too;
}
bool sdlRefused(std::size_t bytes) { return sdlRefuses() && refused(bytes); }

// Two independent rules, one failing opens and one holding them, each with its own suffix. Every
// field is read and written under lock.
struct OpenFailures {
  std::mutex lock;
  std::string suffix;
  int error = 0, count = 0;
  std::string heldSuffix;
  int passing = 0;
  bool holding = false;
  int held = 0;  // opens waiting now
  std::condition_variable released, heldChanged;
};

// Every path ends with the empty suffix.
bool endsWith(const char* path, const std::string& suffix) {
  // A null path matches nothing, not even the empty suffix.
  std::size_t n = path ? std::strlen(path) : 0;
  return path && n >= suffix.size() && suffix.compare(0, std::string::npos, path + n - suffix.size()) == 0;
}
OpenFailures& openFailures() {
  static OpenFailures f;
  return f;
}

bool failThisOpen(const char* path) {
  OpenFailures& f = openFailures();
  std::unique_lock<std::mutex> hold(f.lock);
  // The count drops only for matching opens while holding is on. With passing at 1, the first open
  // finds 1 and goes on, and the second finds 0 and waits.
  if (f.holding && endsWith(path, f.heldSuffix) && f.passing-- <= 0) {
    ++f.held;
    f.heldChanged.notify_all();
    // Waiting gives up the lock, so other opens, release and holdsOne can still get in. Once let
    // go, this open is still subject to the failure rule below.
    f.released.wait(hold, [&] { return !f.holding; });
    --f.held;
  }
  if (f.count == 0 || !endsWith(path, f.suffix)) return false;
  --f.count;
  errno = f.error;
  return true;
}

SDL_malloc_func realMalloc;
SDL_calloc_func realCalloc;
SDL_realloc_func realRealloc;
SDL_free_func realFree;

void* sdlMalloc(size_t n) { return sdlRefused(n) ? nullptr : realMalloc(n); }
void* sdlCalloc(size_t count, size_t n) { return sdlRefused(count * n) ? nullptr : realCalloc(count, n); }
// Refusing before the real call leaves the old block untouched and still the caller's, as a failed
// realloc must.
void* sdlRealloc(void* p, size_t n) { return sdlRefused(n) ? nullptr : realRealloc(p, n); }

void* allocate(std::size_t n) {
  if (refused(n)) throw std::bad_alloc();
  // A request for no bytes still needs a pointer that is not null, hence one byte.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace pf::sdl::test {

NoThreads::NoThreads() { threadsRefused() = true; }
NoThreads::~NoThreads() { threadsRefused() = false; }

NoBigAllocations::NoBigAllocations(std::size_t bytes, bool sdlToo) {
  sdlRefuses() = sdlToo;
  static std::once_flag installed;
  // Frees of what the real allocator gave go on to it, so swapping it in late is safe.
  std::call_once(installed, [] {
    // The real functions are fetched before the hooks go in, because the hooks call through them.
    // The hooks then stay for the life of the process; the guard's end only lifts the limit.
    SDL_GetOriginalMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, realFree);
  });
  largestAllowed() = bytes;
}
// Lifts the limit outright instead of restoring an earlier one, so guards on memory must not
// overlap.
NoBigAllocations::~NoBigAllocations() { largestAllowed() = SIZE_MAX; }

// The exemption is thread-local, so this must be destroyed on the thread that made it. It is set
// before the limit, which therefore never applies to that thread.
NoBigAllocationsOnWorkers::NoBigAllocationsOnWorkers(std::size_t bytes) {
  keepsItsMemory = true;
  sdlRefuses() = false;
  largestAllowed() = bytes;
}
NoBigAllocationsOnWorkers::~NoBigAllocationsOnWorkers() {
  largestAllowed() = SIZE_MAX;
  keepsItsMemory = false;
}

// Replaces the rule before it; a count of 0 turns failing off.
void failOpens(const std::string& suffix, int error, int count) {
  OpenFailures& f = openFailures();
  std::lock_guard<std::mutex> hold(f.lock);
  f.suffix = suffix, f.error = error, f.count = count;
}

HeldOpens::HeldOpens(const std::string& suffix, int passing) {
  OpenFailures& f = openFailures();
  std::lock_guard<std::mutex> hold(f.lock);
  f.heldSuffix = suffix, f.passing = passing, f.holding = true;
}
HeldOpens::~HeldOpens() { release(); }
// May be called more than once, as the destructor calls it again after an early release.
void HeldOpens::release() {
  OpenFailures& f = openFailures();
  std::lock_guard<std::mutex> hold(f.lock);
  f.holding = false;
  f.released.notify_all();
}
bool HeldOpens::holdsOne(std::chrono::milliseconds within) {
  OpenFailures& f = openFailures();
  std::unique_lock<std::mutex> hold(f.lock);
  // The condition is tested before any waiting, so a time of 0 simply asks whether an open is held
  // now.
  return f.heldChanged.wait_for(hold, within, [&] { return f.held > 0; });
}

}  // namespace pf::sdl::test

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  using Real = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  // RTLD_NEXT looks past this definition to the next one, which is the system's; a plain lookup
  // could find this function again.
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_create"));
  // pthread functions return their error and do not set errno.
  if (threadsRefused()) return EAGAIN;
  return real(thread, attr, start, arg);
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = mode_t(va_arg(args, int));
    va_end(args);
  }
  if (failThisOpen(path)) return -1;
  // Asks the kernel directly, since calling open here would come back to this function. syscall
  // sets errno and gives -1 on failure, just as open does.
  return int(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return refused(n) ? nullptr : std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return refused(n) ? nullptr : std::malloc(n ? n : 1);
}
// The replaced operators new take their memory from malloc, so each delete hands it to free; the
// sized forms have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
