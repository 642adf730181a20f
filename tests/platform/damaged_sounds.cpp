/*
 * Builds the sound files that the audio and media tests load, byte by byte or through the Vorbis
 * encoder, and pairs each with the length expected of it. A Wav holds the true layout together
 * with the values its header is to claim, and wavFile writes both, so a file can lie in one field
 * and be sound in the others. The lists of cases are built from these pieces; the unreadable files
 * are made on disk instead, by a function each case carries.
 */
#include "damaged_sounds.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <random>

#include "mp3_fixtures.h"

namespace testing_support::damaged {

namespace {

// Low byte first, as RIFF stores its numbers, whatever the byte order of the machine.
void put16(std::string& s, std::uint16_t v) { s += char(v & 0xff), s += char(v >> 8); }
void put32(std::string& s, std::uint32_t v) { put16(s, std::uint16_t(v)), put16(s, std::uint16_t(v >> 16)); }

// A fixed seed gives the same bytes on every run, so a failing case can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xff);
  return s;
}

}  // namespace

// One sample of the tone at `phase` in the layout `w` says.
void putSample(std::string& s, const Wav& w, double phase) {
  const double v = 0.25 * std::sin(phase);
  if (w.format == 3) {
    float f = float(v);
    // Copies the float's bits unchanged, since a cast would convert its value to a whole number.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put32(s, bits);
  } else if (w.bitsPerSample == 8) {
    s += char(std::uint8_t(128 + std::lround(v * 127)));  // 8-bit PCM is unsigned
  } else {
    const int bytes = w.bitsPerSample / 8;
    // Scales to the largest positive value of the sample size: at 16 bits a v of 0.25 gives 0.25 x
    // 32767, rounded to 8192. Going through int32_t keeps negative samples in two's complement,
    // whose low bytes are then written lowest first.
    auto sample = std::uint32_t(std::int32_t(std::lround(v * double((1u << (w.bitsPerSample - 1)) - 1))));
    for (int i = 0; i < bytes; ++i) s += char((sample >> (8 * i)) & 0xff);
  }
}

std::string wavFile(const Wav& w) {
  // The division drops odd bits: 12-bit mono gets one byte a frame, and putSample writes one byte
  // to match.
  const std::uint16_t frameBytes = std::uint16_t(w.channels * (w.bitsPerSample / 8));
  const std::uint16_t blockAlign = w.blockAlign.value_or(frameBytes);
  std::string fmt;
  // 0xFFFE marks the extensible form, where the real format moves into the sub-format below.
  put16(fmt, w.validBits ? 0xFFFE : w.format);
  put16(fmt, w.channels);
  put32(fmt, w.rate);
  // The product is taken in 32 bits and may wrap: a rate of 0xFFFFFF44 with 2-byte blocks gives
  // 0xFFFFFE88.
  put32(fmt, w.byteRate.value_or(w.rate * blockAlign));
  put16(fmt, blockAlign);
  put16(fmt, w.bitsPerSample);
  if (w.validBits) {
    put16(fmt, 22);  // the extension's size
    put16(fmt, *w.validBits);
    put32(fmt, w.channels == 1 ? 0x4 : 0x3);  // front centre; front left and right
    put16(fmt, w.format);                      // the sub-format's GUID, its first two bytes the format
    // The length is passed because the bytes include zeros, at which a plain C string would end.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string data;
  // Channels are interleaved, and all those of one frame get the same phase and so the same
  // sample.
  for (std::uint32_t i = 0; i < w.samples; ++i)
    for (int c = 0; c < w.channels; ++c) putSample(data, w, 2 * M_PI * 440 * double(i) / w.rate);
  std::string body = "WAVE";
  body += "fmt ";
  // Only the number changes when a size is claimed; the bytes that follow stay as they are.
  put32(body, w.fmtSize.value_or(std::uint32_t(fmt.size())));
  body += fmt;
  if (w.between) {
    body += w.between->id;
    put32(body, w.between->size);
    body += w.between->body;
  }
  body += "data";
  put32(body, w.dataSize.value_or(std::uint32_t(data.size())));
  body += data;
  std::string file = "RIFF";
  // Counts all that follows this field, \"WAVE\" included. It is the real size even where a chunk
  // inside claims another.
  put32(file, std::uint32_t(body.size()));
  return file + body;
}

std::string headerWithFmtClaimingFFFFFFF7() {
  Wav w;
  // What remains is 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header.
  w.samples = 0;
  w.fmtSize = 0xFFFFFFF7;
  return wavFile(w);
}

std::string oggVorbis(double seconds) {
  const int rate = 44100;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 1, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  ogg_page page;
  // With `all` set, pages go out even when part full; otherwise libogg gives a page only once
  // enough has gathered.
  auto flush = [&](bool all) {
    while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Vorbis needs its sound to begin on a fresh page, so the three header packets are forced out
  // first.
  flush(true);
  std::mt19937 noise(11);  // noise, so the stream's bytes look as random as real sound's do
  const long total = std::lround(seconds * rate), step = 1024;
  for (long done = 0; done <= total; done += step) {
    long n = std::min(step, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (long i = 0; i < n; ++i)
        buffer[0][i] = 0.3f * float(std::sin(2 * M_PI * 440 * double(done + i) / rate)) +
                       0.2f * (float(noise() % 2001) / 1000 - 1);
    }
    vorbis_analysis_wrote(&dsp, int(std::max(0L, n)));
    // One buffer may complete no block or several, so all that are ready are drained before more
    // is written.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        flush(false);
      }
    }
    if (n <= 0) break;
  }
  flush(true);
  // The block and the encoder state are cleared before the info, which the state refers to.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<Case> wavLayouts() {
  auto layout = [](std::uint16_t channels, std::uint16_t bits, std::uint16_t format = 1) {
    Wav w;
    w.channels = channels;
    w.bitsPerSample = bits;
    w.format = format;
    return w;
  };
  Wav in4Bytes = layout(1, 32), oneSampleBlocks16 = layout(2, 16), oneSampleBlocks24 = layout(2, 24),
      twoFrameBlocks = layout(1, 16);
  in4Bytes.validBits = 24;
  // A stereo frame takes 4 bytes at 16 bits and 6 at 24, so these claim half a frame each; the
  // mono one below claims 4 bytes for a frame of 2.
  oneSampleBlocks16.blockAlign = 2;
  oneSampleBlocks24.blockAlign = 3;
  twoFrameBlocks.blockAlign = 4;
  return {
      {"Mono8Bit", wavFile(layout(1, 8)), 1000},
      {"Stereo16Bit", wavFile(layout(2, 16)), 1000},
      {"Stereo24Bit", wavFile(layout(2, 24)), 1000},
      {"Mono32Bit", wavFile(layout(1, 32)), 1000},
      {"Stereo32BitFloat", wavFile(layout(2, 32, 3)), 1000},
      {"Mono24BitIn4Bytes", wavFile(in4Bytes), 1000},
      // Blocks that divide a frame: the decoder plays their bytes as frames, but
      // widens 24-bit sound a block to a frame, and so plays it twice as long.
      {"Stereo16BitInBlocksOfOneSample", wavFile(oneSampleBlocks16), 1000},
      {"Stereo24BitInBlocksOfOneSample", wavFile(oneSampleBlocks24), 2000},
      // Layouts the decoder refuses.
      {"Mono16BitInBlocksOfTwoFrames", wavFile(twoFrameBlocks), std::nullopt},
      {"Mono12Bit", wavFile(layout(1, 12)), std::nullopt},
      {"NineChannels", wavFile(layout(9, 16)), std::nullopt},
  };
}

std::vector<Case> cases() {
  namespace mp3 = testing_support::mp3;
  const mp3::Tag lame{"Info", 10, "LAME3.100", 576, 1000};
  // 11520 samples less 576 of delay and 1000 of padding leave 9944, or 225 ms.
  const long lameTagged = std::lround((10 * 1152 - 576 - 1000) * 1000.0 / 44100);
  Wav lying, zeroRate, cutData, hugeRate;
  hugeRate.rate = 0xFFFFFF44;  // found by the fuzzer
  // 88 times the true rate: a length worked out from this field would come to 11 ms, not 1000.
  lying.byteRate = 44100 * 2 * 88;
  zeroRate.byteRate = 0;
  // Claims 176400 bytes, two seconds, where the file holds 88200: it plays for one second and
  // counts as truncated.
  cutData.dataSize = 44100 * 4;
  // Puts the chunk ahead of good sound data. Rounded up to even and added to the 8 header bytes,
  // 0xFFFFFFF7 makes a step of 2^32, which is zero in 32 bits: a reader stepping so would stay on
  // this chunk for ever.
  auto claiming = [](std::uint32_t size, const char* id, std::string body) {
    Wav w;
    w.between = Wav::Chunk{id, size, std::move(body)};
    return wavFile(w);
  };
  // Half a second's data chunk header inside a chunk: what a reader finds if it
  // steps into the chunk instead of over it.
  std::string halfSecond = "data";
  // 44100 bytes are 22050 samples. With a size of 0xFFFFFFFF the wrapped step is just 8, which
  // lands exactly on this header.
  put32(halfSecond, 44100);
  std::vector<Case> all{
      // A chunk whose size wraps the step to the next in 32 bits: the data after it
      // is never reached, as the decoder never reaches it.
      {"ChunkSizeFFFFFFF7", claiming(0xFFFFFFF7, "LIST", "INFO"), std::nullopt},
      {"ChunkSizeFFFFFFF8", claiming(0xFFFFFFF8, "LIST", "INFO"), std::nullopt},
      {"ChunkSizeFFFFFFFF", claiming(0xFFFFFFFF, "JUNK", halfSecond), std::nullopt},
      {"FmtChunkSizeFFFFFFF7", headerWithFmtClaimingFFFFFFF7(), std::nullopt},
      {"DataChunkLongerThanTheFile", wavFile(cutData), 1000, true},
      {"ByteRateThatLies", wavFile(lying), 1000},
      {"ByteRateZero", wavFile(zeroRate), 1000},
      {"SampleRatePastAnInt", wavFile(hugeRate), std::nullopt},
      {"OggUnderAnMp3Name", oggVorbis(3), std::nullopt},
      {"RandomBytesUnderAnMp3Name", randomBytes(20000, 7), std::nullopt},
      {"StrayHeaderBeforeTheFirstFrame", mp3::header({}) + mp3::infoFrame(lame) + mp3::frames(10), lameTagged},
      {"StrayHeaderAfterAnId3Tag", mp3::id3Tag() + mp3::header({}) + mp3::infoFrame(lame) + mp3::frames(10),
       lameTagged},
      // One header that nothing after it confirms.
      {"OnlyACutFirstFrame", mp3::infoFrame(lame).substr(0, 60), std::nullopt},
  };
  std::vector<Case> layouts = wavLayouts();
  all.insert(all.end(), layouts.begin(), layouts.end());
  return all;
}

std::vector<UnreadableSound> unreadableSounds() {
  return {
      {"SparseTwoGigabytes",
       [](const std::string& path) {
         int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         // Sets the size without writing anything, so the file claims 2 GiB but needs next to no
         // disk space.
         bool made = fd >= 0 && ::ftruncate(fd, off_t(2) << 30) == 0;
         if (fd >= 0) ::close(fd);
         return made;
       },
       "it is more than"},
      {"Fifo", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, "it is not a regular file"},
  };
}

// A high-water mark that does not fall when memory is freed, so a caller compares two readings.
long peakResidentKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace testing_support::damaged
