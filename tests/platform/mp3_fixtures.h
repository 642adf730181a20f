#pragma once
// Small MP3 files made byte by byte, each with the playing time a decoder that
// honours the encoder's information frame gives it. Every frame is silence at
// 32 kbit/s (a header, then zeros), which any decoder takes as sound.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support::mp3 {

struct Layout {
  bool mpeg1 = true;  // 44.1 kHz and 1152 samples a frame; else MPEG-2, 22.05 kHz and 576
  bool stereo = false;
  int rate() const { return mpeg1 ? 44100 : 22050; }
  int samples() const { return mpeg1 ? 1152 : 576; }
  std::size_t length() const { return std::size_t(samples() / 8 * 32000 / rate()); }
};

inline std::string header(Layout l) {
  return {'\xff', l.mpeg1 ? '\xfb' : '\xf3', l.mpeg1 ? '\x10' : '\x40', l.stereo ? '\x04' : '\xc4'};
}

inline std::string frames(int count, Layout l = {}) {
  std::string one = header(l) + std::string(l.length() - 4, '\0'), all;
  for (int i = 0; i < count; ++i) all += one;
  return all;
}

inline void putBigEndian(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
}

struct Tag {
  const char* name = "Info";  // or "Xing"
  long frames = -1;           // written when not negative
  const char* encoder = "";   // the 24 bytes of delay and padding follow a name
  int delay = 0, padding = 0;
};

// The information frame an encoder writes before the sound.
inline std::string infoFrame(const Tag& tag, Layout l = {}) {
  std::string f = frames(1, l);
  std::size_t at = 4 + (l.stereo ? (l.mpeg1 ? 32 : 17) : (l.mpeg1 ? 17 : 9));
  f.replace(at, 4, tag.name);
  putBigEndian(f, at + 4, tag.frames >= 0 ? 1 : 0);
  at += 8;
  if (tag.frames >= 0) putBigEndian(f, at, std::uint32_t(tag.frames)), at += 4;
  if (*tag.encoder) {
    f.replace(at, std::string(tag.encoder).size(), tag.encoder);
    f[at + 21] = char(tag.delay >> 4);
    f[at + 22] = char((tag.delay & 0xf) << 4 | tag.padding >> 8);
    f[at + 23] = char(tag.padding & 0xff);
  }
  return f;
}

inline std::string vbriFrame(long count) {
  std::string f = frames(1);
  f.replace(36, 4, "VBRI");
  putBigEndian(f, 36 + 14, std::uint32_t(count));
  return f;
}

inline std::string id3Tag() { return std::string("ID3\x04\0\0\0\0\0\x0a", 10) + std::string(10, '\0'); }

inline std::string cut(std::string file, std::size_t bytes) { return file.substr(0, file.size() - bytes); }

struct Mp3Case {
  const char* name;
  std::string file;
  long playedSamples;  // at the file's own rate
  bool truncated = false;
  int rate = 44100;
  bool desktopDecoderAgrees = true;  // false where it plays a VBRI frame as a frame of silence
};

inline void PrintTo(const Mp3Case& c, std::ostream* out) { *out << c.name; }

inline std::vector<Mp3Case> mp3Cases() {
  const Tag lame{"Info", 10, "LAME3.100", 576, 1000};
  const long ten = 10 * 1152, decoderDelay = 529;
  const Layout stereo{true, true}, mpeg2{false, false};
  Tag short_padding = lame, no_count = lame, mpeg2_tag = lame;
  short_padding.padding = 100;
  no_count.frames = -1;
  mpeg2_tag.padding = 700;
  return {
      {"NoInfoFrame", frames(10), ten},
      {"NoInfoFrameCutInALastFrame", cut(frames(10), 52), 9 * 1152, true},
      {"LameTag", infoFrame(lame) + frames(10), ten - 576 - 1000},
      {"LameTagAfterAnId3Tag", id3Tag() + infoFrame(lame) + frames(10), ten - 576 - 1000},
      {"LameTagInStereo", infoFrame(lame, stereo) + frames(10, stereo), ten - 576 - 1000},
      {"LameTagAt22kHz", infoFrame(mpeg2_tag, mpeg2) + frames(10, mpeg2), 10 * 576 - 576 - 700, false, 22050},
      {"OtherEncodersTag", infoFrame({"Info", 10, "Lavc58.54", 576, 1000}) + frames(10), ten - 576 - 1000},
      // The decoder's delay is dropped at the start; the end cannot go past the frames.
      {"PaddingShorterThanTheDecodersDelay", infoFrame(short_padding) + frames(10), ten - 576 - decoderDelay},
      {"XingWithoutEncoderTag", infoFrame({"Xing", 10}) + frames(10), ten - decoderDelay},
      {"InfoWithoutFrameCount", infoFrame(no_count) + frames(10), ten},
      {"LameTagCutInAFrame", cut(infoFrame(lame) + frames(7), 52), 6 * 1152 - 576 - decoderDelay, true},
      {"LameTagCutBetweenFrames", infoFrame(lame) + frames(6), 6 * 1152 - 576 - decoderDelay, true},
      {"FramesBeyondTheCountPlayWhole", infoFrame(lame) + frames(12), ten - 576 - 1000 + 2 * 1152},
      {"VbriFrame", vbriFrame(10) + frames(10), ten, false, 44100, false},
  };
}

}  // namespace testing_support::mp3
