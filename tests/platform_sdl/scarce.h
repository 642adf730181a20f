#pragma once
// A process short of threads, memory or descriptors, as under `ulimit -u`,
// `ulimit -v` or `ulimit -n`, for the tests linked with scarce.cpp: it stands in
// for pthread_create, open, operator new and SDL's allocator, and refuses them
// while one of these lives.
#include <chrono>
#include <cstddef>
#include <string>

namespace pf::sdl::test {

// No thread can be started: pthread_create fails with EAGAIN.
class NoThreads {
 public:
  NoThreads();
  ~NoThreads();
  NoThreads(const NoThreads&) = delete;
  NoThreads& operator=(const NoThreads&) = delete;
};

// Every allocation of `bytes` or more fails: operator new throws std::bad_alloc
// and, unless `sdlToo` is false, SDL's allocator gives null.
class NoBigAllocations {
 public:
  explicit NoBigAllocations(std::size_t bytes, bool sdlToo = true);
  ~NoBigAllocations();
  NoBigAllocations(const NoBigAllocations&) = delete;
  NoBigAllocations& operator=(const NoBigAllocations&) = delete;
};

// The same through operator new alone, on every thread but the one that made
// this: a picture decoding on a worker finds no memory, the game's loop does.
class NoBigAllocationsOnWorkers {
 public:
  explicit NoBigAllocationsOnWorkers(std::size_t bytes);
  ~NoBigAllocationsOnWorkers();
  NoBigAllocationsOnWorkers(const NoBigAllocationsOnWorkers&) = delete;
  NoBigAllocationsOnWorkers& operator=(const NoBigAllocationsOnWorkers&) = delete;
};

// The next `count` opens of a path ending in `suffix` (any path, if empty) fail with `error`.
void failOpens(const std::string& suffix, int error, int count);

// Opens of a path ending in `suffix`, after the first `passing`, wait until this
// is released (or goes): a read that hangs, as on a stalled disk.
class HeldOpens {
 public:
  HeldOpens(const std::string& suffix, int passing);
  ~HeldOpens();
  HeldOpens(const HeldOpens&) = delete;
  HeldOpens& operator=(const HeldOpens&) = delete;
  void release();
  // Whether an open is being held, waiting up to `within` for one to be.
  bool holdsOne(std::chrono::milliseconds within);
};

}  // namespace pf::sdl::test
