// A PNG is checked whole before any decoder sees it: a file cut anywhere, or
// whose chunks lie about their sizes or order, is refused with words for the
// console, and pixel data bigger than the rows could ever need never passes.
#include "platform/core/png_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_fixtures.h"

namespace {

namespace png = testing_support::png;

// The span borrows the string's bytes and copies nothing, so the string must outlive every use of
// it.
std::span<const unsigned char> bytesOf(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Gives each pixel and channel a value of its own, kept below 256 to fit 8 bits: pixel (1, 2) in
// channel 1 is 40 + 40 + 60 = 140. The count is captured by value because the function returned
// outlives this call.
png::Samples colours(int channels) {
  return [channels](int x, int y) {
    std::vector<int> v;
    for (int c = 0; c < channels; ++c) v.push_back((x * 40 + y * 20 + c * 60) % 256);
    return v;
  };
}

// A palette picture with a transparency chunk and a text chunk: one of each kind of chunk.
const std::string kPalette = png::file(
    5, 3, png::Kind{3, 8, false}, [](int x, int y) { return std::vector<int>{(x + y) % 3}; },
    png::chunk("PLTE", std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9)) +
        png::chunk("tRNS", std::string("\xff\x80", 2)) + png::chunk("tEXt", std::string("Title\0pieces", 12)));

TEST(PngCheck, AWholeFilePassesAndWhatFollowsItsEndIsNoPartOfIt) {
  pf::PngCheck c = pf::checkPng(bytesOf(kPalette));
  EXPECT_TRUE(c.passed()) << c.problem;
  EXPECT_EQ(c.end, kPalette.size());
  EXPECT_EQ(c.header.width, 5u);
  EXPECT_EQ(c.header.height, 3u);
  pf::PngCheck trailing = pf::checkPng(bytesOf(kPalette + "trailing bytes"));
  EXPECT_TRUE(trailing.passed()) << trailing.problem;
  // `end` is the offset just past the last chunk, so bytes added after it leave it unchanged.
  EXPECT_EQ(trailing.end, kPalette.size());
}

struct Cut {
  std::string name;
  std::size_t length;  // of the file, cut there
};
void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

// Every chunk of the file, cut inside its length, its type, its data and its CRC.
std::vector<Cut> cutsInsideEveryChunk() {
  // Five of the signature's eight bytes; the chunks start at 8.
  std::vector<Cut> cuts{{"InsideTheSignature", 5}};
  std::size_t at = 8;
  // Goes on while a length and a type, 8 bytes, still fit.
  while (at + 8 <= kPalette.size()) {
    // PNG lengths are stored high byte first. Each byte passes through uint8_t because a plain
    // char may be signed, and one above 0x7f would then fill the higher bits with ones.
    std::uint32_t len = (std::uint32_t(std::uint8_t(kPalette[at])) << 24) |
                        (std::uint32_t(std::uint8_t(kPalette[at + 1])) << 16) |
                        (std::uint32_t(std::uint8_t(kPalette[at + 2])) << 8) | std::uint8_t(kPalette[at + 3]);
    // The type goes into the test's name, and GoogleTest wants names unique, so the picture must
    // not hold two chunks of one type.
    std::string type = kPalette.substr(at + 4, 4);
    cuts.push_back({type + "InsideItsLength", at + 2});
    cuts.push_back({type + "InsideItsType", at + 6});
    // A chunk without data, such as IEND, has no inside to cut; the cut would fall where
    // BeforeItsCrc falls already.
    if (len > 0) cuts.push_back({type + "InsideItsData", at + 8 + len / 2});
    cuts.push_back({type + "InsideItsCrc", at + 8 + len + 2});
    cuts.push_back({type + "BeforeItsCrc", at + 8 + len});
    // Length, type and CRC take 4 bytes each besides the data. The IHDR at 8 with its 13 bytes is
    // cut at 10, 14, 22, 31 and 29, and the next chunk starts at 33.
    at += 12 + len;
  }
  return cuts;
}

class CutPng : public testing::TestWithParam<Cut> {};

TEST_P(CutPng, IsRefusedAndSaysItEnds) {
  std::string cut = kPalette.substr(0, GetParam().length);
  pf::PngCheck c = pf::checkPng(bytesOf(cut));
  EXPECT_FALSE(c.passed());
  // A cut inside the signature leaves something that is no PNG at all; the later cuts must be
  // reported as a file that ends too soon.
  EXPECT_TRUE(c.problem.find("end") != std::string::npos || c.problem.find("not a PNG") != std::string::npos)
      << c.problem;
}

INSTANTIATE_TEST_SUITE_P(EveryChunk, CutPng, testing::ValuesIn(cutsInsideEveryChunk()),
                         [](const testing::TestParamInfo<Cut>& info) { return info.param.name; });

TEST(PngCheck, AChunkRunningPastTheEndIsNamed) {
  // The 49 bytes that kept a decoder reading past the end for ever.
  std::string head = png::kSignature + png::ihdr(16, 16, png::Kind{2, 8, false});
  // The chunk claims 1000 bytes and has 8. With 8 of signature, 25 of IHDR and 8 of length and
  // type, that makes the 49 checked next.
  std::string file = head + png::bigEndian(1000) + "tRNS" + std::string(8, '\0');
  ASSERT_EQ(file.size(), 49u);
  EXPECT_EQ(pf::checkPng(bytesOf(file)).problem, "its tRNS chunk runs past the end of the file");
}

// `says` is looked for anywhere in the problem, so it must not be empty: an empty text would be
// found in any message, even that of a file that passed.
struct Damage {
  std::string name;
  std::string file;
  std::string says;  // a part of the problem
};
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

std::vector<Damage> damages() {
  const png::Kind rgba{6, 8, false};
  // The header, pixel data and end used here make a good 4 x 4 picture when joined, so a case
  // built from them is refused for the one thing it changes.
  const std::string head = png::kSignature + png::ihdr(4, 4, rgba);
  // Four rows of a filter byte and 16 bytes of pixels: 68 bytes before they are wrapped.
  const std::string data = png::chunk("IDAT", png::zlibStored(png::rawRows(4, 4, rgba, colours(4))));
  const std::string end = png::chunk("IEND", "");
  // The limit the check itself sets for this header; PixelDataPastItsRows goes one byte over it,
  // so the case follows if the limit changes.
  const std::uint64_t most = pf::pngMostPixelData(pf::PngHeader{4, 4, 8, 6, false});
  return {
      {"Bitmap", std::string("BM\x36\x00\x0c\x00\x00\x00", 8) + std::string(60, '\0'), "not a PNG"},
      {"Empty", "", "not a PNG"},
      {"ChunkSizeFFFFFFFF", head + png::bigEndian(0xFFFFFFFFu) + "IDAT" + std::string(32, '\0'), "claims"},
      {"ChunkSize80000000", head + png::bigEndian(0x80000000u) + "tEXt" + std::string(32, '\0'), "claims"},
      {"FirstChunkNotTheHeader", png::kSignature + png::chunk("tEXt", "a") + png::ihdr(4, 4, rgba) + data + end,
       "first chunk"},
      {"HeaderOfTwelveBytes", png::kSignature + png::chunk("IHDR", std::string(12, '\1')) + data + end, "IHDR"},
      {"SecondHeader", head + png::ihdr(4, 4, rgba) + data + end, "second header"},
      {"PixelDataSplit", head + data + png::chunk("tEXt", "a") + data + end, "split"},
      {"NoPixelData", head + end, "no pixel data"},
      {"NoEnd", head + data, "ends before its last chunk"},
      {"NoChunkAtAll", head + std::string("\0\0\0\0\x01\x02\x03\x04", 8) + data + end, "no PNG chunk"},
      {"PixelDataPastItsRows", head + png::chunk("IDAT", std::string(std::size_t(most) + 1, '\0')) + end,
       "more than"},
      {"ManyChunksBesidesThePixels", head + [] {
         // 40 chunks of 30000 bytes, each well formed by itself, add up to 1.2 million bytes
         // beside 16 pixels.
         std::string many;
         for (int i = 0; i < 40; ++i) many += png::chunk("tEXt", std::string(30000, 'a'));
         return many;
       }() + data + end,
       "more than its 4 x 4 pixels"},
      {"ZeroWidth", png::kSignature + png::ihdr(0, 4, rgba) + data + end, "claims 0 x 4"},
      {"DepthThreeBits", png::kSignature + png::ihdr(4, 4, png::Kind{0, 3, false}) + data + end, "no kind of PNG"},
      {"ColourTypeFive", png::kSignature + png::ihdr(4, 4, png::Kind{5, 8, false}) + data + end, "no kind of PNG"},
  };
}

class DamagedPng : public testing::TestWithParam<Damage> {};

TEST_P(DamagedPng, IsRefusedSayingWhy) {
  pf::PngCheck c = pf::checkPng(bytesOf(GetParam().file));
  EXPECT_NE(c.problem.find(GetParam().says), std::string::npos) << c.problem;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPng, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// What the check expects the rows to inflate to is what an encoder writes, pass by pass.
TEST(PngCheck, RowBytesAreWhatTheRowsInflateTo) {
  struct Case {
    png::Kind kind;
    int w, h;
  };
  // Chosen for rows that do not fill whole bytes and for small interlaced pictures. Nine pixels of
  // 1 bit take 2 bytes and a filter byte, so three rows make 9. An interlaced 1 x 1 picture has
  // pixels in its first pass only, and the empty passes add nothing.
  for (const Case& c : {Case{{6, 8, false}, 7, 5}, Case{{0, 1, false}, 9, 3}, Case{{0, 2, true}, 13, 11},
                        Case{{3, 4, true}, 1, 1}, Case{{2, 16, true}, 9, 17}, Case{{4, 8, true}, 3, 2},
                        Case{{6, 16, false}, 2, 2}, Case{{0, 4, true}, 33, 1}}) {
    // The header takes the depth before the colour type, the other way round from Kind, so the two
    // must not be copied across in order.
    pf::PngHeader h{std::uint32_t(c.w), std::uint32_t(c.h), std::uint8_t(c.kind.depth),
                    std::uint8_t(c.kind.colourType), c.kind.interlaced};
    // Only the size is used. The value 1 fits every depth, down to a single bit.
    std::size_t raw = png::rawRows(c.w, c.h, c.kind, [&](int, int) { return std::vector<int>(c.kind.channels(), 1); })
                          .size();
    EXPECT_EQ(pf::pngRowBytes(h), raw) << c.w << "x" << c.h << " type " << c.kind.colourType << " depth "
                                       << c.kind.depth << (c.kind.interlaced ? " interlaced" : "");
    // Stored whole, the rows always fit.
    EXPECT_GE(pf::pngMostPixelData(h), png::zlibStored(std::string(raw, '\0')).size());
  }
}

}  // namespace
