/*
 * Does the work of the devices without having any: image sizes come from the files, text sizes
 * from a formula, and sounds are log entries with timers on the scheduler that end them in virtual
 * time. Audio plays nothing until attach has given it that scheduler. Rig joins these backends to
 * a platform and lets a test send touches and look at frames.
 */
#include "headless.h"

#include <filesystem>

#include "media_info.h"

namespace pf::headless {

namespace {
std::string under(const std::string& dir, const std::string& path) {
  return (std::filesystem::path(dir) / path).string();
}
}  // namespace

std::optional<Size> Resources::imageSize(const std::string& path) {
  auto it = cache_.find(path);
  // A failed lookup is cached too, so a file added later is still not seen.
  if (it != cache_.end()) return it->second;
  return cache_[path] = pngSize(under(dir_, path));
}

Size Resources::measureText(const std::string&, float size, const std::string& text) {
  // The font is ignored and bytes are counted: 5 of them at size 20 give 60 by 24.
  return Size{0.6f * size * float(text.size()), 1.2f * size};
}

void Audio::record(SoundEvent::Kind kind, int channel, const std::string& path, int loops) {
  float volume = volumes_.count(channel) ? volumes_[channel] : 1.0f;
  events_.push_back({kind, scheduler_ ? scheduler_->now() : 0, channel, path, loops, volume});
}

std::optional<AudioBackend::SampleId> Audio::load(const std::string& path) {
  auto length = soundLengthMs(under(dir_, path));
  if (!length) return std::nullopt;
  SampleId id = nextId_++;
  samples_[id] = {path, *length};
  return id;
}

void Audio::release(SampleId id) { samples_.erase(id); }

long Audio::lengthOf(const std::string& path) const {
  auto length = soundLengthMs(under(dir_, path));
  return length ? *length : -1;
}

bool Audio::play(int channel, SampleId id, int loops) {
  auto it = samples_.find(id);
  if (it == samples_.end() || !scheduler_) return false;
  // Also cancels the old sound's ending, which would otherwise cut off the new one.
  stop(channel);
  playing_[channel] = it->second.path;
  record(SoundEvent::Kind::Play, channel, it->second.path, loops);
  if (loops >= 0) {
    // loops counts repeats after the first pass: 1200 ms with loops 2 ends after 3600. A negative
    // value sets no ending, and the sound plays until stopped.
    Ms total = Ms(it->second.lengthMs) * (loops + 1);
    endings_[channel] = scheduler_->timer(
        total,
        [this, channel](int) {
          endings_.erase(channel);
          record(SoundEvent::Kind::Finish, channel, playing_[channel]);
          playing_.erase(channel);
          // Called last, with the channel already free, so the handler can start the next sound on
          // it.
          if (finished_) finished_(channel);
        },
        1, Owner::System);
  }
  return true;
}

// finished_ is not called here: it is for sounds that reach their end.
void Audio::stop(int channel) {
  if (!playing_.count(channel)) return;
  record(SoundEvent::Kind::Stop, channel, playing_[channel]);
  if (endings_.count(channel)) scheduler_->cancel(endings_[channel]);
  endings_.erase(channel);
  playing_.erase(channel);
}

void Audio::pause(int channel) {
  if (!playing_.count(channel)) return;
  record(SoundEvent::Kind::Pause, channel, playing_[channel]);
  if (endings_.count(channel)) scheduler_->pause(endings_[channel]);
}

void Audio::resume(int channel) {
  if (!playing_.count(channel)) return;
  record(SoundEvent::Kind::Resume, channel, playing_[channel]);
  if (endings_.count(channel)) scheduler_->resume(endings_[channel]);
}

void Audio::setVolume(int channel, float volume) {
  // Stored first, so the event carries the new volume.
  volumes_[channel] = volume;
  record(SoundEvent::Kind::Volume, channel);
}

std::vector<SoundEvent> Audio::plays(int channel) const {
  std::vector<SoundEvent> out;
  for (const auto& e : events_)
    if (e.kind == SoundEvent::Kind::Play && e.channel == channel) out.push_back(e);
  return out;
}

std::vector<SoundEvent> Audio::plays(const std::string& path) const {
  std::vector<SoundEvent> out;
  for (const auto& e : events_)
    if (e.kind == SoundEvent::Kind::Play && e.path == path) out.push_back(e);
  return out;
}

Rig::Rig(std::string resourceDir, std::string documentsDir, std::uint64_t seed)
    : resources(resourceDir), audio(resourceDir) {
  platform = std::make_unique<Platform>(Backends{resources, audio, system, resourceDir, documentsDir}, seed);
  platform->console.setEcho(false);
}

void Rig::drag(Point from, Point to, int steps) {
  press(from);
  // The clock is not advanced between moves. From x 0 to 100 in 10 steps they go to 10, 20 and so
  // on, the last one landing on `to` before the release there.
  for (int i = 1; i <= steps; ++i) {
    float f = float(i) / float(steps);
    move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  release(to);
}

std::vector<DrawLog::Draw> Rig::frame() const {
  DrawLog log;
  platform->display.render(log);
  return log.draws;
}

}  // namespace pf::headless
