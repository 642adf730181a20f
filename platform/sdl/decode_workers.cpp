#include "decode_workers.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace pf::sdl {

unsigned decodingThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

struct DecodeWorkers::Shared {
  struct Job {
    std::string file;
    int width, height;
    std::promise<DecodedPicture> done;
  };
  std::mutex lock;
  std::deque<Job> jobs;
  unsigned running = 0, most = 1;

  // Takes jobs until none is left, then ends. A job is moved out of the list,
  // never made here: a new promise would ask for memory a worker may not find.
  static void work(const std::shared_ptr<Shared>& s) {
    while (true) {
      std::unique_lock<std::mutex> hold(s->lock);
      if (s->jobs.empty()) {
        --s->running;
        return;
      }
      Job job = std::move(s->jobs.front());
      s->jobs.pop_front();
      hold.unlock();
      job.done.set_value(decodePicture(job.file, job.width, job.height));
    }
  }
};

DecodeWorkers::DecodeWorkers(unsigned most) : shared_(std::make_shared<Shared>()) { shared_->most = most; }

DecodeWorkers::~DecodeWorkers() {
  if (!shared_) return;  // moved from
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->jobs.clear();
}

std::future<DecodedPicture> DecodeWorkers::decode(const std::string& file, int scaledWidth, int scaledHeight) {
  std::lock_guard<std::mutex> hold(shared_->lock);
  try {
    Shared::Job job{file, scaledWidth, scaledHeight, {}};
    std::future<DecodedPicture> decoded = job.done.get_future();
    shared_->jobs.push_back(std::move(job));
    if (shared_->running < shared_->most) {
      try {
        std::thread([s = shared_] { Shared::work(s); }).detach();
        ++shared_->running;
      } catch (const std::system_error&) {
        // No thread to be had: a worker that runs takes the job; with none, it is decoded where needed.
        if (shared_->running == 0) {
          shared_->jobs.pop_back();
          return {};
        }
      }
    }
    return decoded;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pf::sdl
