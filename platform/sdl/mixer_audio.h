#pragma once
// Sound on SDL_mixer: the game's channels 1..7 are mixer channels 1..7.
// Natural ends reach the game on the game thread: the mixer's hook only posts an
// SDL event, which the event pump hands to deliver().
// The device opens and sounds decode on a worker thread, in the order they were
// loaded, so start-up never waits for them; each path is decoded once and shared
// by every load of it. A play asked for before its sound is ready starts the
// moment it is (a paused or stopped one as it was left).
// The mixer works ahead of the speaker and calls its hook early, so the game
// hears of a sound's end only once its length has also passed on the game's
// clock since it started, as the headless backend times it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "platform/core/scheduler.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class MixerAudio : public AudioBackend {
 public:
  // The device's rate. Every sound of the game is made at it: the resampler
  // drops samples at a sound's end, so its played length would part from the file's.
  static constexpr int kRate = 44100;

  explicit MixerAudio(std::string resourceDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Starts opening the device; without one the game runs silent (one console line).
  void open(Console& console);
  // Waits for the device to have opened, or not.
  bool silent();
  // Waits until every sound loaded so far is decoded.
  void waitUntilLoaded();
  // Asks the worker to decode no more and waits up to `within` for it to stop.
  // False while it is still inside a decode, which nothing can cut short: the
  // mixer must then be left as it is (tearing it down would wait on the decode).
  bool stopWorker(std::chrono::milliseconds within);
  // The SDL event type the hook posts; 0 before open().
  Uint32 eventType() const { return eventType_; }
  // Called by the event pump for each event of eventType().
  void deliver(const SDL_UserEvent& event);
  // Decoded sounds held now (each path once).
  std::size_t decodedSounds() const;

  std::optional<SampleId> load(const std::string& path) override;
  void release(SampleId id) override;
  bool play(int channel, SampleId id, int loops) override;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setVolume(int channel, float volume) override;
  void setFinishedHandler(std::function<void(int)> handler) override { finished_ = std::move(handler); }
  void attach(Scheduler& scheduler) override { scheduler_ = &scheduler; }

 private:
  struct Sound {  // one per path
    ChunkPtr chunk;  // null in silent mode
    Ms lengthMs = 0;  // of one playing
    int users = 0;
    bool ready = false, failed = false;
  };
  struct Waiting {  // a play asked for before its sound or the device was ready
    int loops = 0;
    bool paused = false;
  };
  struct Decoded {
    ChunkPtr chunk;
    Ms lengthMs = 0;
    std::string error;
    bool truncated = false;    // decoded, but the file was cut short
    bool outOfMemory = false;  // failed for want of memory, with no room to say more
  };
  // Made on the game thread and handed back whole, so that the worker needs no
  // memory to tell of a sound it had none for.
  struct Job {
    std::string path;
    Decoded decoded;
  };
  struct Ending {  // of a play the mixer is mixing, until the game is told
    TimerHandle lengthPassed;
    bool passed = false, mixerDone = false;
  };
  static bool valid(int channel) { return channel >= 1 && channel <= 7; }
  void work();
  void decodeUntilStopped(bool open);
  void decode(Job& job) const;
  void takeResults();
  void catchUp();
  void startWaiting();
  bool start(int channel, Sound& sound, int loops);
  Sound* soundOf(SampleId id);
  void halt(int channel);
  void postFinished(int channel);
  void lengthPassed(int channel, unsigned serial);
  void end(int channel);
  void pauseEnding(int channel, bool pause);
  void postLoaded();

  std::string dir_;
  Console* console_ = nullptr;
  Uint32 eventType_ = 0;
  std::function<void(int)> finished_;
  Scheduler* scheduler_ = nullptr;
  // Game thread only.
  std::optional<bool> open_;  // unknown until the worker has tried the device
  std::map<std::string, Sound> sounds_;
  std::map<SampleId, std::string> paths_;
  std::map<int, SampleId> onChannel_;
  std::map<int, Waiting> waiting_;
  std::map<int, float> volumes_;
  std::map<int, Ending> endings_;
  SampleId nextId_ = 1;
  // Shared with the worker, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Job> jobs_;  // to decode, in order
  std::list<Job> decoded_;
  std::optional<bool> opened_;
  std::string openError_;
  bool audioInit_ = false, stopping_ = false, busy_ = false, workerDone_ = false;
  std::thread worker_;
};

}  // namespace pf::sdl
