#pragma once
// Decoding one picture file, on whatever thread asks: into the window's own
// channel order, so drawing it needs no conversion. Needs no window, nor SDL
// started, so a start can decode while SDL opens the window. The game's pictures
// are PNGs: a file is checked whole (png_check.h) before libpng sees it, and
// nothing else is decoded, so the size guard covers every picture.
#include <optional>
#include <span>
#include <string>

#include "platform/core/geometry.h"
#include "sdl_ptr.h"

namespace pf::sdl {

struct DecodedPicture {
  SurfacePtr owner;  // of the surface's pixels, where the surface does not own them
  SurfacePtr surface;
  SurfacePtr scaled;  // the same scaled as decodePicture was asked, where it was
  // Every pixel inside is fully opaque (the whole of a picture with no alpha);
  // empty where no such box was found.
  SDL_Rect opaque{0, 0, 0, 0};
  std::string error;  // why there is no surface, in the words of the thread that decoded it
  bool forWantOfResources = false;  // it failed for want of memory or descriptors: it may work later
};

// A picture by its path below the resource directory, and the size in output
// pixels a frame drew it at.
struct DrawnPicture {
  std::string path;
  int width = 0, height = 0;
  bool operator==(const DrawnPicture&) const = default;
};

// ARGB8888 where the picture has alpha (a colour key counts), RGB888 where not.
// Given a size other than its own, also scaled to that size from the whole picture.
DecodedPicture decodePicture(const std::string& file, int scaledWidth = 0, int scaledHeight = 0);
// The same from a file's bytes.
DecodedPicture decodePng(std::span<const unsigned char> file, int scaledWidth = 0, int scaledHeight = 0);

// A picture's pixel size from its file's header, without decoding it; where
// there is none, why, in words for the console.
struct PictureHeader {
  std::optional<Size> size;
  std::string problem;
  bool forWantOfResources = false;
};
PictureHeader pictureHeader(const std::string& file);

// A box around the middle of an ARGB8888 picture in which every pixel is fully
// opaque (a card inside its rounded corners and soft rim); empty if there is none.
SDL_Rect opaqueMiddle(const SDL_Surface& s);

// No picture of the game comes near this; decoding one that claims more would
// set aside gigabytes before finding out whether its pixels are even there.
bool absurdPictureSize(Size s);
// What the console says of a picture that claims such a size.
std::string absurdSizeProblem(Size s);

}  // namespace pf::sdl
