#pragma once
// Sound files damaged as files in the wild are, or laid out as the game's own
// never are, each with what a reader must make of it: the playing time SDL_mixer
// decodes it to, or no length where nothing can be timed from its bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support::damaged {

// One second of tone, 16-bit mono PCM at 44.1 kHz, as the fields of a WAV say it.
struct Wav {
  std::uint16_t format = 1;  // PCM; 3 is floating point
  std::uint16_t channels = 1;
  std::uint16_t bitsPerSample = 16;
  std::optional<std::uint16_t> validBits;   // written as an extensible fmt chunk where given
  std::optional<std::uint16_t> blockAlign;  // what the fmt chunk claims; a whole frame if not given
  std::uint32_t rate = 44100;
  std::optional<std::uint32_t> byteRate;  // rate times block align if not given
  std::uint32_t samples = 44100;  // frames in the file, each of one sample a channel
  std::optional<std::uint32_t> dataSize;  // what the data chunk claims; its real size if not given
  // A chunk between fmt and data, with the size it claims and what it holds.
  struct Chunk {
    std::string id;
    std::uint32_t size;
    std::string body;
  };
  std::optional<Chunk> between;
  std::optional<std::uint32_t> fmtSize;  // what the fmt chunk claims; its real size if not given
};

std::string wavFile(const Wav& w);
// A WAV's 44 bytes of header alone, its fmt chunk claiming 0xFFFFFFF7 bytes.
std::string headerWithFmtClaimingFFFFFFF7();

// `seconds` of a tone as Ogg Vorbis at 44.1 kHz.
std::string oggVorbis(double seconds);

struct Case {
  const char* name;
  std::string file;
  std::optional<long> lengthMs;  // none: no length to be had
  bool truncated = false;
};

inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// WAVs of other layouts than the game's mono 16 bits: other sample sizes,
// stereo, blocks other than a frame.
std::vector<Case> wavLayouts();
// The damaged files, and those.
std::vector<Case> cases();

// Files no sound of the game could be, which read whole would take gigabytes or
// wait for a writer for ever.
struct UnreadableSound {
  const char* name;
  std::function<bool(const std::string& path)> make;  // false where it could not be made
  const char* why;  // what the console says of it
};

inline void PrintTo(const UnreadableSound& c, std::ostream* out) { *out << c.name; }

std::vector<UnreadableSound> unreadableSounds();

// The most memory this process has held at once so far, in kB.
long peakResidentKb();

}  // namespace testing_support::damaged
