/*
 * Tracks what each numbered channel is doing on top of the audio backend and turns the end of a
 * sound into a completion callback. A natural end reported by the backend and an explicit stop
 * both go through finish, which frees the channel and posts the callback to the scheduler with
 * true or false. Slot 0 of the channel array stays unused, so channel numbers index it directly.
 */
#include "audio.h"

#include <algorithm>

namespace pf {

Audio::Audio(AudioBackend& backend, Scheduler& scheduler, Console& console)
    : backend_(backend), scheduler_(scheduler), console_(console) {
  backend_.attach(scheduler_);
  // A report for a channel that is already idle is dropped, so its completion is not posted twice.
  backend_.setFinishedHandler([this](int channel) {
    if (valid(channel) && channels_[channel].playing) finish(channel, true);
  });
}

SoundHandle Audio::load(const std::string& path) {
  auto sample = backend_.load(path);
  if (!sample) {
    console_.print("Missing sound: " + path);
    return SoundHandle{};
  }
  return sounds_.insert(*sample);
}

void Audio::release(SoundHandle sound) {
  AudioBackend::SampleId* sample = sounds_.find(sound);
  if (!sample) return;
  // Stopping comes first, so waiting callbacks get false and the sample outlives its playback.
  for (int c = 1; c <= kChannels; ++c)
    if (channels_[c].playing && channels_[c].sound == sound) stop(c);
  backend_.release(*sample);
  sounds_.erase(sound);
}

void Audio::finish(int channel, bool finished) {
  Channel& c = channels_[channel];
  c.playing = c.paused = false;
  c.sound = SoundHandle{};
  if (auto done = std::move(c.onDone)) {
    // A moved-from std::function has unspecified content, and callbackOrigins takes a non-empty
    // onDone as still waiting.
    c.onDone = nullptr;
    // Completions reach the game at a safe point, never inside the call that caused
    // them, and run for the code that started the sound.
    Scheduler::OriginScope scope(scheduler_, c.origin);
    scheduler_.post([done = std::move(done), finished] { done(finished); });
  }
}

bool Audio::play(SoundHandle sound, int channel, int repeats, SoundDone onDone) {
  if (!valid(channel)) return false;
  // The old sound stops before the new handle is checked, so a play that fails can still silence
  // the channel; the onDone passed to a failed play is not called.
  if (channels_[channel].playing) stop(channel);
  AudioBackend::SampleId* sample = sounds_.find(sound);
  if (!sample) return false;
  if (!backend_.play(channel, *sample, repeats)) return false;
  Channel& c = channels_[channel];
  c.sound = sound;
  c.onDone = std::move(onDone);
  c.origin = scheduler_.origin();
  c.playing = true;
  c.paused = false;
  return true;
}

void Audio::stop(int channel) {
  if (!valid(channel) || !channels_[channel].playing) return;
  backend_.stop(channel);
  finish(channel, false);
}

void Audio::pause(int channel) {
  if (!valid(channel) || !channels_[channel].playing || channels_[channel].paused) return;
  backend_.pause(channel);
  channels_[channel].paused = true;
}

void Audio::resume(int channel) {
  if (!valid(channel) || !channels_[channel].paused) return;
  backend_.resume(channel);
  channels_[channel].paused = false;
}

void Audio::setVolume(int channel, float volume) {
  if (!valid(channel)) return;
  channels_[channel].volume = volume;
  // Just the backend gets the clamped value: 1.5 is kept and reported as 1.5 but played at 1.0.
  backend_.setVolume(channel, std::clamp(volume, 0.0f, 1.0f));
}

float Audio::volume(int channel) const { return valid(channel) ? channels_[channel].volume : 0.0f; }
bool Audio::playing(int channel) const { return valid(channel) && channels_[channel].playing; }
bool Audio::paused(int channel) const { return valid(channel) && channels_[channel].paused; }
SoundHandle Audio::sound(int channel) const { return valid(channel) ? channels_[channel].sound : SoundHandle{}; }

std::vector<Origin> Audio::callbackOrigins() const {
  std::vector<Origin> out;
  for (int c = 1; c <= kChannels; ++c)
    if (channels_[c].onDone) out.push_back(channels_[c].origin);
  return out;
}

}  // namespace pf
