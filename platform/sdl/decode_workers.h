#pragma once
// Pictures decoded on a few worker threads, started as work comes and ending
// once none is left. Nothing ever waits for a worker to end, so the game can end
// at once whatever a decoder is doing; a worker that cannot be started leaves
// the picture to be decoded where it is needed.
#include <future>
#include <memory>
#include <string>

#include "picture_decode.h"

namespace pf::sdl {

// As many as decode side by side to good effect: the cores, up to four.
unsigned decodingThreads();

class DecodeWorkers {
 public:
  explicit DecodeWorkers(unsigned most);
  ~DecodeWorkers();  // what no worker has begun is dropped
  DecodeWorkers(DecodeWorkers&&) noexcept = default;
  DecodeWorkers& operator=(DecodeWorkers&&) noexcept = default;

  // decodePicture of the file, as a worker gets to it, in the order asked; an
  // invalid future where there is no worker and none can be started.
  std::future<DecodedPicture> decode(const std::string& file, int scaledWidth = 0, int scaledHeight = 0);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace pf::sdl
