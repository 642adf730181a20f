#include "first_pictures.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace pf::sdl {

namespace {

constexpr std::size_t kMostPictures = 64;      // a first screen shows a dozen or two
constexpr std::size_t kMostBytes = 16 * 1024;  // anything longer is not a list of ours
constexpr std::size_t kLongestPath = 255;
constexpr double kMostPixels = 16e6;  // all sizes together: twice a 4K screen

bool belowResources(const std::string& path) {
  if (path.empty() || path.size() > kLongestPath || path.front() == '/' || path.back() == '/') return false;
  // Plain printable characters; no drive letters, other separators or spaces.
  if (std::any_of(path.begin(), path.end(), [](char c) { return c <= 0x20 || c > 0x7E || c == '\\' || c == ':'; }))
    return false;
  std::stringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');)
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool sane(const DrawnPicture& p) {
  return belowResources(p.path) && p.width > 0 && p.height > 0 &&
         !absurdPictureSize(Size{float(p.width), float(p.height)});
}

// "<width>x<height>", nothing else.
bool parseSize(const std::string& text, int& width, int& height) {
  const char* end = text.data() + text.size();
  auto w = std::from_chars(text.data(), end, width);
  if (w.ec != std::errc() || w.ptr == end || *w.ptr != 'x') return false;
  auto h = std::from_chars(w.ptr + 1, end, height);
  return h.ec == std::errc() && h.ptr == end;
}

}  // namespace

FirstPictures::FirstPictures(std::string resourceDir, std::string documentsDir)
    : files_(std::move(resourceDir), std::move(documentsDir)), file_(files_.documentsPath(kFileName)) {}

FirstPictures::~FirstPictures() = default;

// What of `candidates` a list may hold: sane pictures, each once, no more of
// them, nor more pixels to scale ahead, than a first screen could want.
std::vector<DrawnPicture> FirstPictures::within(const std::vector<DrawnPicture>& candidates) {
  std::vector<DrawnPicture> list;
  std::set<std::string> seen;
  double pixels = 0;
  for (const DrawnPicture& p : candidates) {
    if (list.size() == kMostPictures) break;
    if (!sane(p) || seen.count(p.path)) continue;
    pixels += double(p.width) * p.height;
    if (pixels > kMostPixels) break;
    seen.insert(p.path);
    list.push_back(p);
  }
  return list;
}

std::vector<DrawnPicture> FirstPictures::parse(const std::string& text) {
  if (text.size() > kMostBytes) return {};
  std::vector<DrawnPicture> candidates;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t space = line.find(' ');
    DrawnPicture p;
    if (space == std::string::npos || !parseSize(line.substr(space + 1), p.width, p.height)) continue;
    p.path = line.substr(0, space);
    candidates.push_back(std::move(p));
  }
  return within(candidates);
}

void FirstPictures::startDecoding() {
  try {
    std::promise<Started> done;
    starting_ = done.get_future();
    // Nobody joins it: a start that ends at once does not wait for the pictures.
    std::thread([files = files_, file = file_, done = std::move(done)]() mutable {
      done.set_value(start(files, file));
    }).detach();
  } catch (const std::exception&) {
    starting_ = {};  // no thread to be had: the pictures decode as they are drawn
  }
}

// Reads the list, then decodes the largest pictures first on a few workers:
// enough to be done as the window opens, few enough not to slow its opening.
FirstPictures::Started FirstPictures::start(const pf::Files& files, const std::string& file) {
  Started s;
  std::error_code ec;
  // None on the first start (or where it was never written); nor is a file of any length read whole.
  if (std::filesystem::file_size(file, ec) > kMostBytes || ec) return s;
  std::optional<std::string> text = files.read(file, kMostBytes);
  if (!text) return s;
  s.listed = parse(*text);
  struct Job {
    std::string path, full;
    int width, height;
    double pixels;
  };
  std::vector<Job> jobs;
  for (const DrawnPicture& p : s.listed) {
    std::string full = files.resourcePath(p.path);
    // Only pictures the image cache would decode itself.
    std::optional<Size> size = pictureHeader(full).size;
    if (!size || absurdPictureSize(*size)) continue;
    jobs.push_back(Job{p.path, full, p.width, p.height, double(size->width) * size->height});
  }
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.pixels > b.pixels; });
  for (const Job& job : jobs) {
    std::future<DecodedPicture> decoding = s.workers.decode(job.full, job.width, job.height);
    // With no worker to be had, the pictures decode as they are drawn.
    if (decoding.valid()) s.decoding[job.path] = std::move(decoding);
  }
  return s;
}

FirstPictures::Started& FirstPictures::started() {
  // A list that takes longer than this to read is no help to the first frame.
  if (starting_.valid() && starting_.wait_for(kLongestListRead) == std::future_status::ready)
    started_ = starting_.get();
  starting_ = {};
  return started_;
}

std::map<std::string, std::future<DecodedPicture>> FirstPictures::take() {
  auto decoding = std::move(started().decoding);
  started_.decoding.clear();
  return decoding;
}

void FirstPictures::remember(const std::vector<DrawnPicture>& drawn, Console& console) {
  std::vector<DrawnPicture> list = within(drawn);
  if (list == started().listed || file_.empty()) return;  // empty: no folder to keep it in
  std::string text;
  for (const DrawnPicture& p : list)
    text += p.path + " " + std::to_string(p.width) + "x" + std::to_string(p.height) + "\n";
  // Written whole, then put in place: a start that is killed halfway leaves the old list.
  std::string part = file_ + ".part";
  if (!files_.write(part, text) || !files_.rename(part, file_)) {
    files_.remove(part);
    console.print("Cannot write " + file_ + ": the next start decodes its first pictures later");
    return;
  }
  started_.listed = std::move(list);
}

}  // namespace pf::sdl
