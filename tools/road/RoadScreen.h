//===- tools/road/RoadScreen.h - What the screen shows --------------------===//
//
// Pictures as a road test sees them: the X server's frame buffer read from
// the file Xvfb keeps (the screen as composed, pop-ups over their windows),
// areas of it, and the few measures a test needs to say what a person sees:
// how much of an area changed, whether it is flat, how well it matches a
// photo scaled into it, where pixels of a colour lie. Pictures are 8-bit RGB.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADSCREEN_H
#define TOOLS_ROAD_ROADSCREEN_H

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace road {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  Rect Inset(int d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
  Rect Intersect(const Rect& o) const;
  std::string Describe() const;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Image {
public:
  Image() = default;
  Image(int width, int height) : width_(width), height_(height), rgb_(size_t(width) * height * 3) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgb_[(size_t(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &rgb_[(size_t(y) * width_ + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  std::vector<uint8_t>& Bytes() { return rgb_; }
  const std::vector<uint8_t>& Bytes() const { return rgb_; }

  /// The part inside R (clipped to the picture).
  Image Crop(const Rect& r) const;
  /// Scaled to WIDTH x HEIGHT by area averaging.
  Image Scaled(int width, int height) const;
  /// Written as an 8-bit RGB PNG; false when it cannot be.
  bool SavePng(const std::string& path) const;

private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

/// The screen now, from Xvfb's frame buffer file. Empty when unreadable.
Image Grab(const std::string& frameBuffer);
/// The part of the screen inside R now (clipped to the screen), as
/// Grab(frameBuffer).Crop(R) but reading only that part.
Image Grab(const std::string& frameBuffer, const Rect& r);

/// A picture file (anything ImageMagick reads) as RGB; empty when it cannot.
Image Load(const std::string& path);

/// The fraction of pixels (0..1) that differ by more than TOLERANCE in any
/// channel; pictures of other sizes differ wholly.
double DifferingFraction(const Image& a, const Image& b, int tolerance = 8);

/// The standard deviation of the luminance: near 0 for a flat area.
double LumaSpread(const Image& image);

/// The mean of each channel.
Rgb Mean(const Image& image);

/// The correlation (-1..1) of the luminance of two pictures of the same size.
double Correlation(const Image& a, const Image& b);

/// How well AREA shows PHOTO scaled to fit in it, as a viewer shows a photo:
/// the best correlation of AREA's part where PHOTO would lie (centred, aspect
/// kept, or the bounding box of what is not the area's background) with
/// PHOTO scaled to that part.
double ShowsPhoto(const Image& area, const Image& photo);

/// Pixels of IMAGE within TOLERANCE of COLOUR in each channel.
int CountNear(const Image& image, Rgb colour, int tolerance);

/// The bounding box of the pixels within TOLERANCE of COLOUR (empty when none).
Rect BoxOfColour(const Image& image, Rgb colour, int tolerance);

/// The leftmost solid area of COLOUR in IMAGE: the first run of at least 8
/// columns that each hold at least MIN_HEIGHT pixels of it, and the rows
/// they share; stray pixels of a pattern do not count. Empty when none.
Rect SolidBox(const Image& image, Rgb colour, int tolerance = 18, int minHeight = 12);

/// The longest run of pixels within TOLERANCE of COLOUR along one row of
/// IMAGE (a slider's track, a rule): one row high. Empty when none.
Rect LongestRun(const Image& image, Rgb colour, int tolerance);

/// Whether the change from LAST to NOW is a text cursor's blink: NOW is
/// again BEFORE, the picture LAST changed from, and what differs is a thin
/// upright line (at most 3 pixels wide and 40 high). A field with the
/// keyboard focus blinks so for as long as it has it.
bool CaretBlink(const Image& before, const Image& last, const Image& now);

/// Waits until the screen's area R stops changing for QUIET, or TIMEOUT
/// passes; returns the last picture of the area either way, and says in
/// SETTLED whether it did. A text cursor's blink (CaretBlink) is no change.
Image WaitStill(const std::string& frameBuffer, const Rect& r, std::chrono::milliseconds quiet,
                std::chrono::milliseconds timeout, bool* settled = nullptr);

}  // namespace road

#endif
