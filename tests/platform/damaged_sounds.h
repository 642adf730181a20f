#pragma once
// Sound files damaged as files in the wild are, each with what a reader must make
// of it: the playing time SDL_mixer decodes it to, or no length where nothing can
// be timed from its bytes.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support::damaged {

// One second of tone, 16-bit mono at 44.1 kHz, as the fields of a WAV say it.
struct Wav {
  std::uint32_t rate = 44100;
  std::uint32_t byteRate = 44100 * 2;
  std::uint32_t samples = 44100;  // in the file
  std::optional<std::uint32_t> dataSize;  // what the data chunk claims; its real size if not given
  // A chunk between fmt and data, with the size it claims and what it holds.
  struct Chunk {
    std::string id;
    std::uint32_t size;
    std::string body;
  };
  std::optional<Chunk> between;
  std::optional<std::uint32_t> fmtSize;  // what the fmt chunk claims; 16 if not given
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

std::vector<Case> cases();

}  // namespace testing_support::damaged
