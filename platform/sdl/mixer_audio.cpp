#include "mixer_audio.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/core/media_info.h"

namespace pf::sdl {

namespace {

constexpr int kMixerChannels = 8;  // channel 0 is never used
constexpr int kLoadedCode = -1;    // the worker has news, not a channel

// What the channel-finished hook may touch. SDL_mixer's hook carries no user
// data and the mixer is one per process, so this lives once per process too.
struct HookState {
  std::atomic<Uint32> eventType{0};
  std::array<std::atomic<unsigned>, kMixerChannels> serial{};
  std::array<std::atomic<bool>, kMixerChannels> halting{};
};

HookState& hookState() {
  static HookState state;
  return state;
}

// Runs on the audio thread, or inside Mix_HaltChannel on the game thread:
// it only posts an event carrying the play it belongs to.
void onChannelFinished(int channel) {
  HookState& s = hookState();
  Uint32 type = s.eventType.load();
  if (type == 0 || channel < 0 || channel >= kMixerChannels || s.halting[channel].load()) return;
  SDL_Event e{};
  e.type = type;
  e.user.code = channel;
  e.user.data1 = reinterpret_cast<void*>(std::uintptr_t(s.serial[channel].load()));
  SDL_PushEvent(&e);
}

// How long the mixer plays a decoded sound, in whole milliseconds.
Ms playingTime(const Mix_Chunk& chunk) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) return 0;
  double frames = double(chunk.alen) / (channels * (SDL_AUDIO_BITSIZE(format) / 8));
  return Ms(std::lround(frames * 1000 / rate));
}

}  // namespace

MixerAudio::MixerAudio(std::string resourceDir) : dir_(std::move(resourceDir)) {}

MixerAudio::~MixerAudio() {
  stopWorker(std::chrono::milliseconds::max());
  bool open = opened_.value_or(false);
  if (open) {
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
  }
  sounds_.clear();
  decoded_.clear();
  if (open) Mix_CloseAudio();
  Mix_Quit();
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  hookState().eventType = 0;
}

void MixerAudio::open(Console& console) {
  console_ = &console;
  eventType_ = SDL_RegisterEvents(1);
  if (eventType_ == Uint32(-1)) eventType_ = 0;
  hookState().eventType = eventType_;
  worker_ = std::thread([this] { work(); });
}

// The worker: opens the device, then decodes each queued path in turn.
void MixerAudio::work() {
  Mix_Init(MIX_INIT_MP3);
  bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Every sound of the game is mono: mixed in mono, each decoded sound takes
  // half the memory, and the device spreads the mix to both speakers.
  bool open = init && Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 1, 1024) == 0;
  std::string why = open ? "" : Mix_GetError();  // the error text is this thread's own
  if (open) {
    Mix_AllocateChannels(kMixerChannels);
    Mix_ChannelFinished(onChannelFinished);
  }
  {
    std::lock_guard lock(mutex_);
    audioInit_ = init;
    opened_ = open;
    openError_ = why;
  }
  changed_.notify_all();
  postLoaded();
  decodeUntilStopped(open);
  {
    std::lock_guard lock(mutex_);
    workerDone_ = true;
  }
  changed_.notify_all();
}

bool MixerAudio::stopWorker(std::chrono::milliseconds within) {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    auto done = [&] { return workerDone_ || !worker_.joinable(); };
    if (within == std::chrono::milliseconds::max())
      changed_.wait(lock, done);
    else if (!changed_.wait_for(lock, within, done))
      return false;
  }
  if (worker_.joinable()) worker_.join();
  return true;
}

void MixerAudio::decodeUntilStopped(bool open) {
  for (;;) {
    std::list<Job> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job.splice(job.end(), jobs_, jobs_.begin());
      busy_ = true;
    }
    if (open) decode(job.front());
    {
      std::lock_guard lock(mutex_);
      decoded_.splice(decoded_.end(), job);
      busy_ = false;
    }
    changed_.notify_all();
    postLoaded();
  }
}

// Read once: decoded from memory, and measured from the same bytes.
void MixerAudio::decode(Job& job) const {
  Decoded& d = job.decoded;
  try {
    SoundFileBytes file = readSoundFile((std::filesystem::path(dir_) / job.path).string());
    if (!file.bytes) {
      d.error = file.problem;
      return;
    }
    if (file.bytes->empty()) {
      d.error = "it is empty";
      return;
    }
    d.chunk.reset(Mix_LoadWAV_RW(SDL_RWFromConstMem(file.bytes->data(), int(file.bytes->size())), 1));
    if (!d.chunk) {
      d.error = Mix_GetError();
      return;
    }
    d.lengthMs = playingTime(*d.chunk);
    // The decoders play what a cut file holds without a word; the header tells.
    auto info = soundFileInfoOf(file.content());
    d.truncated = info && info->truncated;
  } catch (const std::bad_alloc&) {
    d = Decoded{};
    d.outOfMemory = true;
  }
}

void MixerAudio::postLoaded() {
  SDL_Event e{};
  e.type = eventType_;
  e.user.code = kLoadedCode;
  if (eventType_) SDL_PushEvent(&e);
}

// Brings what the worker finished over to the game thread.
void MixerAudio::takeResults() {
  std::list<Job> decoded;
  {
    std::lock_guard lock(mutex_);
    if (!open_ && opened_) {
      open_ = opened_;
      if (!*open_ && console_) console_->print("No sound device (" + openError_ + "): the game runs silent");
      if (*open_)
        for (auto [channel, volume] : volumes_) Mix_Volume(channel, int(std::lround(volume * MIX_MAX_VOLUME)));
    }
    decoded.swap(decoded_);
  }
  for (auto& [path, d] : decoded) {
    auto it = sounds_.find(path);
    if (it == sounds_.end()) continue;
    if (it->second.users == 0) {  // released while it was decoding
      sounds_.erase(it);
      continue;
    }
    Sound& s = it->second;
    s.ready = true;
    if (!*open_) continue;
    s.chunk = std::move(d.chunk);
    s.lengthMs = d.lengthMs;
    if (!s.chunk) {
      s.failed = true;
      if (console_)
        console_->print("Cannot decode sound " + path + ": " + (d.outOfMemory ? std::strerror(ENOMEM) : d.error));
    }
    if (d.truncated && console_) console_->print("Sound " + path + " is cut short: only its first part plays");
  }
}

void MixerAudio::startWaiting() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    int channel = it->first;
    Waiting w = it->second;
    Sound* s = onChannel_.count(channel) ? soundOf(onChannel_[channel]) : nullptr;
    if (s && (!open_ || !s->ready)) {
      ++it;
      continue;
    }
    it = waiting_.erase(it);
    // A sound that cannot be heard ends at once, so whatever waits on it goes on.
    if (!s || s->failed || !start(channel, *s, w.loops)) {
      postFinished(channel);
      continue;
    }
    if (w.paused) pause(channel);
  }
}

void MixerAudio::catchUp() {
  takeResults();
  startWaiting();
}

bool MixerAudio::silent() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_.has_value(); });
  }
  catchUp();
  return !*open_;
}

void MixerAudio::waitUntilLoaded() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_.has_value() && jobs_.empty() && !busy_; });
  }
  catchUp();
}

std::size_t MixerAudio::decodedSounds() const {
  std::size_t n = 0;
  for (const auto& [path, s] : sounds_) n += s.chunk ? 1 : 0;
  return n;
}

void MixerAudio::postFinished(int channel) {
  // Silent mode: a sound "ends" at the next pump, so anything chained on it goes on.
  SDL_Event e{};
  e.type = eventType_;
  e.user.code = channel;
  e.user.data1 = reinterpret_cast<void*>(std::uintptr_t(hookState().serial[channel].load()));
  if (eventType_) SDL_PushEvent(&e);
}

void MixerAudio::deliver(const SDL_UserEvent& event) {
  int channel = event.code;
  if (channel == kLoadedCode) {
    catchUp();
    return;
  }
  if (!valid(channel)) return;
  auto serial = unsigned(reinterpret_cast<std::uintptr_t>(event.data1));
  if (serial != hookState().serial[channel].load()) return;  // from a play since replaced or stopped
  onChannel_.erase(channel);  // the mixer holds it no more
  auto ending = endings_.find(channel);
  if (ending != endings_.end() && !ending->second.passed) {
    ending->second.mixerDone = true;
    return;
  }
  end(channel);
}

void MixerAudio::lengthPassed(int channel, unsigned serial) {
  auto ending = endings_.find(channel);
  if (ending == endings_.end() || serial != hookState().serial[channel].load()) return;
  ending->second.passed = true;
  if (ending->second.mixerDone) end(channel);
}

void MixerAudio::end(int channel) {
  endings_.erase(channel);
  hookState().serial[channel]++;  // one completion per play
  if (finished_) finished_(channel);
}

void MixerAudio::pauseEnding(int channel, bool pause) {
  auto ending = endings_.find(channel);
  if (ending == endings_.end() || !scheduler_) return;
  if (pause)
    scheduler_->pause(ending->second.lengthPassed);
  else
    scheduler_->resume(ending->second.lengthPassed);
}

MixerAudio::Sound* MixerAudio::soundOf(SampleId id) {
  auto path = paths_.find(id);
  if (path == paths_.end()) return nullptr;
  auto it = sounds_.find(path->second);
  return it == sounds_.end() ? nullptr : &it->second;
}

std::optional<AudioBackend::SampleId> MixerAudio::load(const std::string& path) {
  catchUp();
  // Only what is not there is missing; the worker says why anything else cannot be read.
  std::error_code ec;
  if (std::filesystem::status(std::filesystem::path(dir_) / path, ec).type() == std::filesystem::file_type::not_found)
    return std::nullopt;
  auto [it, fresh] = sounds_.try_emplace(path);
  if (fresh) {
    std::list<Job> job;
    job.push_back(Job{path, {}});
    {
      std::lock_guard lock(mutex_);
      jobs_.splice(jobs_.end(), job);
    }
    changed_.notify_all();
  }
  it->second.users++;
  paths_[nextId_] = path;
  return nextId_++;
}

void MixerAudio::release(SampleId id) {
  for (auto it = onChannel_.begin(); it != onChannel_.end();) {
    int channel = it->first;
    ++it;
    if (onChannel_[channel] == id) stop(channel);
  }
  auto path = paths_.find(id);
  if (path == paths_.end()) return;
  auto it = sounds_.find(path->second);
  paths_.erase(path);
  if (it == sounds_.end()) return;
  // The last user frees it; one still decoding is freed when it arrives.
  if (--it->second.users == 0 && it->second.ready) sounds_.erase(it);
}

void MixerAudio::halt(int channel) {
  HookState& s = hookState();
  // The mixer is only asked where it holds a play: it takes the device's lock,
  // which SDL_mixer keeps for the whole of an MP3's decode on the worker.
  bool mixing = onChannel_.count(channel) && !waiting_.count(channel) && open_.value_or(false);
  waiting_.erase(channel);
  if (auto ending = endings_.find(channel); ending != endings_.end()) {
    if (scheduler_) scheduler_->cancel(ending->second.lengthPassed);
    endings_.erase(ending);
  }
  s.halting[channel] = true;
  if (mixing) Mix_HaltChannel(channel);
  s.halting[channel] = false;
  s.serial[channel]++;
  onChannel_.erase(channel);
}

bool MixerAudio::start(int channel, Sound& sound, int loops) {
  if (!*open_) {
    if (loops >= 0) postFinished(channel);
    return true;
  }
  if (Mix_PlayChannel(channel, sound.chunk.get(), loops) < 0) {
    if (console_) console_->print(std::string("Cannot play sound: ") + Mix_GetError());
    onChannel_.erase(channel);
    return false;
  }
  if (loops >= 0 && scheduler_) {
    unsigned serial = hookState().serial[channel].load();
    endings_[channel].lengthPassed = scheduler_->timer(
        sound.lengthMs * (loops + 1), [this, channel, serial](int) { lengthPassed(channel, serial); }, 1,
        Owner::System);
  }
  return true;
}

bool MixerAudio::play(int channel, SampleId id, int loops) {
  catchUp();
  Sound* sound = soundOf(id);
  if (!valid(channel) || !sound || sound->failed) return false;
  halt(channel);
  onChannel_[channel] = id;
  if (!open_ || !sound->ready) {
    waiting_[channel] = Waiting{loops, false};
    return true;
  }
  return start(channel, *sound, loops);
}

void MixerAudio::stop(int channel) {
  if (valid(channel)) halt(channel);
}

void MixerAudio::pause(int channel) {
  if (!valid(channel)) return;
  if (auto w = waiting_.find(channel); w != waiting_.end()) {
    w->second.paused = true;
  } else if (open_.value_or(false)) {
    Mix_Pause(channel);
    pauseEnding(channel, true);
  }
}

void MixerAudio::resume(int channel) {
  if (!valid(channel)) return;
  if (auto w = waiting_.find(channel); w != waiting_.end()) {
    w->second.paused = false;
  } else if (open_.value_or(false)) {
    Mix_Resume(channel);
    pauseEnding(channel, false);
  }
}

void MixerAudio::setVolume(int channel, float volume) {
  if (!valid(channel)) return;
  volumes_[channel] = volume;
  if (open_.value_or(false)) Mix_Volume(channel, int(std::lround(volume * MIX_MAX_VOLUME)));
}

}  // namespace pf::sdl
