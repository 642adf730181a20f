#pragma once
// The pictures a start's first frame showed, and the sizes it drew them at,
// remembered in the documents directory for the next start. They then decode
// (and scale to those sizes) on workers while SDL opens the window, which is
// otherwise where a start waits longest: the first frame has them ready,
// instead of waiting on them after the window is there.
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "decode_workers.h"
#include "picture_decode.h"
#include "platform/core/console.h"
#include "platform/core/files.h"

namespace pf::sdl {

class FirstPictures {
 public:
  static constexpr const char* kFileName = "first-pictures.txt";

  FirstPictures(std::string resourceDir, std::string documentsDir);
  FirstPictures(FirstPictures&&) = default;
  FirstPictures& operator=(FirstPictures&&) = default;
  ~FirstPictures();

  // Starts reading the list and decoding what it names, all off this thread.
  // Needs neither SDL started nor a window.
  void startDecoding();
  // The decodes under way, by path below the resource directory, for the image cache.
  std::map<std::string, std::future<DecodedPicture>> take();
  // What this start's first frame drew, written down where the list differs.
  void remember(const std::vector<DrawnPicture>& drawn, Console& console);

  // A list's lines, each "<path> <width>x<height>": a picture below the
  // resource directory (a relative path that never climbs out of it) and a
  // sane size. Anything else in the file is passed over.
  static std::vector<DrawnPicture> parse(const std::string& text);

 private:
  static std::vector<DrawnPicture> within(const std::vector<DrawnPicture>& candidates);
  static constexpr std::chrono::seconds kLongestListRead{1};
  struct Started {
    std::vector<DrawnPicture> listed;
    std::map<std::string, std::future<DecodedPicture>> decoding;
    DecodeWorkers workers{decodingThreads()};  // what they have not begun is dropped with them
  };
  static Started start(const pf::Files& files, const std::string& file);
  Started& started();

  pf::Files files_;
  std::string file_;
  std::future<Started> starting_;
  Started started_;
};

}  // namespace pf::sdl
