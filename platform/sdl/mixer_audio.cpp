#include "mixer_audio.h"

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>

namespace pf::sdl {

namespace {

constexpr int kMixerChannels = 8;  // channel 0 is never used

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

}  // namespace

MixerAudio::MixerAudio(std::string resourceDir) : dir_(std::move(resourceDir)) {}

MixerAudio::~MixerAudio() {
  if (open_) {
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
  }
  chunks_.clear();
  if (open_) Mix_CloseAudio();
  Mix_Quit();
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  hookState().eventType = 0;
}

void MixerAudio::open(Console& console) {
  console_ = &console;
  eventType_ = SDL_RegisterEvents(1);
  if (eventType_ == Uint32(-1)) eventType_ = 0;
  hookState().eventType = eventType_;
  Mix_Init(MIX_INIT_MP3);
  audioInit_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!audioInit_ || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    console.print(std::string("No sound device (") + Mix_GetError() + "): the game runs silent");
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kMixerChannels);
  Mix_ChannelFinished(onChannelFinished);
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
  if (!valid(channel)) return;
  auto serial = unsigned(reinterpret_cast<std::uintptr_t>(event.data1));
  if (serial != hookState().serial[channel].load()) return;  // from a play since replaced or stopped
  hookState().serial[channel]++;  // one completion per play
  onChannel_.erase(channel);
  if (finished_) finished_(channel);
}

std::optional<AudioBackend::SampleId> MixerAudio::load(const std::string& path) {
  std::string full = (std::filesystem::path(dir_) / path).string();
  if (!open_) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    chunks_[nextId_] = nullptr;
    return nextId_++;
  }
  ChunkPtr chunk(Mix_LoadWAV_RW(SDL_RWFromFile(full.c_str(), "rb"), 1));
  if (!chunk) {
    std::error_code ec;
    // The core prints "Missing sound" for every failure; say why when the file is there.
    if (console_ && std::filesystem::exists(full, ec))
      console_->print("Cannot decode sound " + path + ": " + Mix_GetError());
    return std::nullopt;
  }
  chunks_[nextId_] = std::move(chunk);
  return nextId_++;
}

void MixerAudio::release(SampleId id) {
  for (auto it = onChannel_.begin(); it != onChannel_.end();) {
    int channel = it->first;
    ++it;
    if (onChannel_[channel] == id) stop(channel);
  }
  chunks_.erase(id);
}

void MixerAudio::halt(int channel) {
  HookState& s = hookState();
  s.halting[channel] = true;
  if (open_) Mix_HaltChannel(channel);
  s.halting[channel] = false;
  s.serial[channel]++;
  onChannel_.erase(channel);
}

bool MixerAudio::play(int channel, SampleId id, int loops) {
  auto it = chunks_.find(id);
  if (!valid(channel) || it == chunks_.end()) return false;
  halt(channel);
  onChannel_[channel] = id;
  if (!open_) {
    if (loops >= 0) postFinished(channel);
    return true;
  }
  if (Mix_PlayChannel(channel, it->second.get(), loops) < 0) {
    if (console_) console_->print(std::string("Cannot play sound: ") + Mix_GetError());
    onChannel_.erase(channel);
    return false;
  }
  return true;
}

void MixerAudio::stop(int channel) {
  if (valid(channel)) halt(channel);
}

void MixerAudio::pause(int channel) {
  if (valid(channel) && open_) Mix_Pause(channel);
}

void MixerAudio::resume(int channel) {
  if (valid(channel) && open_) Mix_Resume(channel);
}

void MixerAudio::setVolume(int channel, float volume) {
  if (valid(channel) && open_) Mix_Volume(channel, int(std::lround(volume * MIX_MAX_VOLUME)));
}

}  // namespace pf::sdl
