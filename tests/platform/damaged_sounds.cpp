#include "damaged_sounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <random>

#include "mp3_fixtures.h"

namespace testing_support::damaged {

namespace {

void put16(std::string& s, std::uint16_t v) { s += char(v & 0xff), s += char(v >> 8); }
void put32(std::string& s, std::uint32_t v) { put16(s, std::uint16_t(v)), put16(s, std::uint16_t(v >> 16)); }

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xff);
  return s;
}

}  // namespace

std::string wavFile(const Wav& w) {
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, w.fmtSize.value_or(16));
  put16(body, 1);  // PCM
  put16(body, 1);  // mono
  put32(body, w.rate);
  put32(body, w.byteRate);
  put16(body, 2);  // block align
  put16(body, 16);
  if (w.between) {
    body += w.between->id;
    put32(body, w.between->size);
    body += w.between->body;
  }
  body += "data";
  put32(body, w.dataSize.value_or(w.samples * 2));
  for (std::uint32_t i = 0; i < w.samples; ++i)
    put16(body, std::uint16_t(std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / w.rate))));
  std::string file = "RIFF";
  put32(file, std::uint32_t(body.size()));
  return file + body;
}

std::string headerWithFmtClaimingFFFFFFF7() {
  Wav w;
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
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<Case> cases() {
  namespace mp3 = testing_support::mp3;
  const mp3::Tag lame{"Info", 10, "LAME3.100", 576, 1000};
  const long lameTagged = std::lround((10 * 1152 - 576 - 1000) * 1000.0 / 44100);
  Wav lying, zeroRate, cutData, hugeRate;
  hugeRate.rate = 0xFFFFFF44;  // found by the fuzzer
  lying.byteRate = 44100 * 2 * 88;
  zeroRate.byteRate = 0;
  cutData.dataSize = 44100 * 4;
  auto claiming = [](std::uint32_t size, const char* id, std::string body) {
    Wav w;
    w.between = Wav::Chunk{id, size, std::move(body)};
    return wavFile(w);
  };
  // Half a second's data chunk header inside a chunk: what a reader finds if it
  // steps into the chunk instead of over it.
  std::string halfSecond = "data";
  put32(halfSecond, 44100);
  return {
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
}

}  // namespace testing_support::damaged
