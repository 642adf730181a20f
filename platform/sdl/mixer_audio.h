#pragma once
// Sound on SDL_mixer: the game's channels 1..7 are mixer channels 1..7.
// Natural ends reach the game on the game thread: the mixer's hook only posts an
// SDL event, which the event pump hands to deliver().
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class MixerAudio : public AudioBackend {
 public:
  explicit MixerAudio(std::string resourceDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the device; without one the game runs silent (one console line).
  void open(Console& console);
  bool silent() const { return !open_; }
  // The SDL event type the hook posts; 0 before open().
  Uint32 eventType() const { return eventType_; }
  // Called by the event pump for each event of eventType().
  void deliver(const SDL_UserEvent& event);

  std::optional<SampleId> load(const std::string& path) override;
  void release(SampleId id) override;
  bool play(int channel, SampleId id, int loops) override;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setVolume(int channel, float volume) override;
  void setFinishedHandler(std::function<void(int)> handler) override { finished_ = std::move(handler); }

 private:
  static bool valid(int channel) { return channel >= 1 && channel <= 7; }
  void halt(int channel);
  void postFinished(int channel);

  std::string dir_;
  Console* console_ = nullptr;
  bool open_ = false, audioInit_ = false;
  Uint32 eventType_ = 0;
  std::function<void(int)> finished_;
  std::map<SampleId, ChunkPtr> chunks_;  // a null chunk is a silent stand-in
  std::map<int, SampleId> onChannel_;
  SampleId nextId_ = 1;
};

}  // namespace pf::sdl
