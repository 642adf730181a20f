#pragma once
// Numbered sound channels 1..7, as the game numbers them.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "backend.h"
#include "console.h"
#include "handle.h"
#include "scheduler.h"

namespace pf {

// Told true when the sound came to its end, false when it was stopped or replaced.
using SoundDone = std::function<void(bool finished)>;

class Audio {
 public:
  static constexpr int kChannels = 7;

  Audio(AudioBackend& backend, Scheduler& scheduler, Console& console);

  // Loads a whole sound; an invalid handle and a console line if it cannot be read.
  SoundHandle load(const std::string& path);
  void release(SoundHandle sound);

  // Plays on `channel`; `repeats` is how many more times it is heard (1 = twice,
  // -1 = until stopped). A sound already on the channel is stopped first.
  bool play(SoundHandle sound, int channel, int repeats = 0, SoundDone onDone = {});
  void stop(int channel);
  void pause(int channel);
  void resume(int channel);

  void setVolume(int channel, float volume);
  float volume(int channel) const;  // exactly what was set
  bool playing(int channel) const;  // a sound is on the channel (paused or not)
  bool paused(int channel) const;
  SoundHandle sound(int channel) const;
  // The origin of each completion callback still waiting for its sound to end.
  std::vector<Origin> callbackOrigins() const;

 private:
  struct Channel {
    SoundHandle sound;
    SoundDone onDone;
    Origin origin = 0;  // whose code started the sound
    bool playing = false, paused = false;
    float volume = 1;
  };
  static bool valid(int channel) { return channel >= 1 && channel <= kChannels; }
  void finish(int channel, bool finished);

  AudioBackend& backend_;
  Scheduler& scheduler_;
  Console& console_;
  SlotMap<AudioBackend::SampleId, SoundTag> sounds_;
  std::array<Channel, kChannels + 1> channels_{};
};

}  // namespace pf
