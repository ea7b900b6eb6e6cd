//===- tools/road/RoadScreen.cpp - What the screen shows ------------------===//

#include "tools/road/RoadScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "tools/road/RoadProcess.h"

namespace road {
namespace {

// Reads four bytes with the highest first, as the screen dump's header stores its numbers. Each
// byte is widened before its shift, so a top byte of 128 or more can't overflow a signed int. P
// must have four readable bytes.
uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutBig32(std::string& s, uint32_t v) {
  s.push_back(char(v >> 24));
  s.push_back(char(v >> 16));
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}

// Appends one PNG chunk: length, kind, body, checksum. The length counts the body alone, while the
// checksum runs over kind and body, so the second crc32 call continues from the first one's value.
// KIND must hold at least four characters.
void Chunk(std::string& png, const char* kind, const std::string& body) {
  PutBig32(png, uint32_t(body.size()));
  std::string k(kind, 4);
  png += k;
  png += body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(k.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  PutBig32(png, uint32_t(crc));
}

// The weights add up to 1, so the result stays within 0 to 255 like the channels.
double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}  // namespace

// Rectangles that only touch give an empty one: columns 0 to 9 and a box starting at x 10 yield l
// = 10 and r = 10, which fails the test below.
Rect Rect::Intersect(const Rect& o) const {
  const int l = std::max(x, o.x), t = std::max(y, o.y);
  const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

std::string Rect::Describe() const {
  std::ostringstream s;
  s << width << "x" << height << "+" << x << "+" << y;
  return s.str();
}

// Clips R to the picture first, so the result can be smaller than asked for, or empty when R lies
// outside; callers that need coordinates must allow for the clipped corner.
Image Image::Crop(const Rect& r) const {
  const Rect c = r.Intersect(Bounds());
  Image out(c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    std::memcpy(&out.rgb_[size_t(y) * c.width * 3], &rgb_[(size_t(c.y + y) * width_ + c.x) * 3], size_t(c.width) * 3);
  return out;
}

// Averages the block of source pixels that falls on each target pixel. Shrinking 10 columns to 4
// reads columns 0-1, 2-4, 5-6 and 7-9, leaving none out. When enlarging, the max() keeps each
// block at least one pixel wide, so source pixels are repeated.
Image Image::Scaled(int width, int height) const {
  Image out(width, height);
  if (Empty() || width <= 0 || height <= 0) return out;
  for (int oy = 0; oy < height; ++oy) {
    const int y0 = oy * height_ / height, y1 = std::max(y0 + 1, (oy + 1) * height_ / height);
    for (int ox = 0; ox < width; ++ox) {
      const int x0 = ox * width_ / width, x1 = std::max(x0 + 1, (ox + 1) * width_ / width);
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1 && y < height_; ++y)
        for (int x = x0; x < x1 && x < width_; ++x) {
          const Rgb c = At(x, y);
          r += c.r, g += c.g, b += c.b, ++n;
        }
      if (n) out.Set(ox, oy, {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)});
    }
  }
  return out;
}

bool Image::SavePng(const std::string& path) const {
  if (Empty()) return false;
  std::string raw;
  raw.reserve(size_t(height_) * (width_ * 3 + 1));
  for (int y = 0; y < height_; ++y) {
    // PNG puts a filter byte before each row; 0 means the row is stored unfiltered. This is the +
    // 1 in the reserve above.
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(&rgb_[size_t(y) * width_ * 3]), size_t(width_) * 3);
  }
  // len goes into compress2 as the room available and comes back as the bytes used, hence the
  // resize afterwards; without it the chunk would carry trailing zeros.
  uLongf len = compressBound(uLong(raw.size()));
  std::string z(len, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 6) != Z_OK)
    return false;
  z.resize(len);
  std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
  PutBig32(ihdr, uint32_t(width_));
  PutBig32(ihdr, uint32_t(height_));
  // Bit depth 8, colour type 2 (RGB), then default compression and filtering and no interlacing.
  // The explicit length is needed because the zero bytes would otherwise end the string early.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first in the expression so that the file is closed even after a short write; it
  // also reports data that failed to reach the file when flushed.
  return std::fclose(f) == 0 && ok;
}

// Grab accepts only screens under 20000 pixels a side, so this rectangle covers each one whole.
Image Grab(const std::string& frameBuffer) { return Grab(frameBuffer, {0, 0, 20000, 20000}); }

// Reads the XWD dump that the X server keeps in FRAMEBUFFER and copies out the part of R that lies
// on the screen. A file that can't be opened or mapped, or a layout not handled here, gives an
// empty image.
Image Grab(const std::string& frameBuffer, const Rect& r) {
  // Xvfb keeps the file mapped and writes into it; a copy of what it holds
  // now is one picture of the screen.
  const int fd = open(frameBuffer.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  // The header fields read below reach up to byte 80, so a shorter file must be turned away before
  // it is mapped.
  if (fstat(fd, &st) != 0 || st.st_size < 100) {
    close(fd);
    return {};
  }
  void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  if (map == MAP_FAILED) return {};
  const auto* d = static_cast<const uint8_t*>(map);
  const size_t size = size_t(st.st_size);
  Image out;
  const uint32_t headerSize = Big32(d), format = Big32(d + 8), width = Big32(d + 16), height = Big32(d + 20);
  const uint32_t byteOrder = Big32(d + 28), bpp = Big32(d + 44), bpl = Big32(d + 48), ncolors = Big32(d + 76);
  // The pixels follow the header and a colour map of 12 bytes an entry.
  const size_t start = size_t(headerSize) + 12 * size_t(ncolors);
  // Format 2 is ZPixmap, where each pixel's bytes lie together. The size sum is done in size_t, so
  // large header values don't wrap at 32 bits before the comparison with the file's size.
  if (format == 2 && (bpp == 24 || bpp == 32) && width > 0 && height > 0 && width < 20000 && height < 20000 &&
      start + size_t(bpl) * height <= size) {
    const Rect c = r.Intersect({0, 0, int(width), int(height)});
    const int step = int(bpp / 8);
    // The bytes of a pixel that hold red, green and blue.
    const int k = step - 3;
    // Byte order 0 is lowest byte first. A 32-bit pixel then lies as blue, green, red, unused
    // (indices 2, 1, 0 for red, green, blue); in the other order the unused byte leads, k is 1 and
    // the indices are 1, 2, 3. With 24 bits k is 0.
    const int ri = byteOrder == 0 ? 2 : k, gi = byteOrder == 0 ? 1 : k + 1, bi = byteOrder == 0 ? 0 : k + 2;
    out = Image(c.width, c.height);
    auto& px = out.Bytes();
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* line = d + start + size_t(c.y + y) * bpl + size_t(c.x) * step;
      uint8_t* o = &px[size_t(y) * c.width * 3];
      for (int x = 0; x < c.width; ++x, line += step, o += 3) o[0] = line[ri], o[1] = line[gi], o[2] = line[bi];
    }
  }
  munmap(map, size);
  return out;
}

// Lets ImageMagick decode the file, so its formats are the ones that can be loaded. The [0] picks
// the first frame or page, since several would print several pictures. A failed run or an
// unexpected header gives an empty image.
Image Load(const std::string& path) {
  Output o = Run({"convert", path + "[0]", "-depth", "8", "ppm:-"});
  if (!o.Ok()) return {};
  // P6 WIDTH HEIGHT 255 <one white space> pixels
  std::istringstream head(o.out.substr(0, 64));
  std::string magic;
  int w = 0, h = 0, max = 0;
  head >> magic >> w >> h >> max;
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return {};
  // tellg() stands just after the 255, and one white space byte follows it. For "P6 640 480 255"
  // the header text is 14 bytes long, so the pixels begin at 15. Reading on with >> instead could
  // swallow pixel bytes that look like white space.
  const size_t at = size_t(head.tellg()) + 1;
  if (o.out.size() < at + size_t(w) * h * 3) return {};
  Image img(w, h);
  std::memcpy(img.Bytes().data(), o.out.data() + at, size_t(w) * h * 3);
  return img;
}

// The share of pixels with at least one channel off by more than TOLERANCE. Pictures of unlike
// size, or empty ones, count as wholly different (1.0), even two empty ones; CaretBlink and
// WaitStill build on that.
double DifferingFraction(const Image& a, const Image& b, int tolerance) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return 1.0;
  const auto& pa = a.Bytes();
  const auto& pb = b.Bytes();
  // Most looks of a wait find the picture as it was.
  if (pa == pb) return 0.0;
  size_t differ = 0;
  for (size_t i = 0; i < pa.size(); i += 3) {
    if (std::abs(pa[i] - pb[i]) > tolerance || std::abs(pa[i + 1] - pb[i + 1]) > tolerance ||
        std::abs(pa[i + 2] - pb[i + 2]) > tolerance)
      ++differ;
  }
  return double(differ) / double(pa.size() / 3);
}

// The standard deviation of the brightness: 0 for a flat area, 127.5 for one half black and half
// white.
double LumaSpread(const Image& image) {
  if (image.Empty()) return 0;
  double sum = 0, sq = 0;
  const int n = image.Width() * image.Height();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const double l = Luma(image.At(x, y));
      sum += l, sq += l * l;
    }
  const double mean = sum / n;
  // Rounding can leave a flat picture's variance slightly below zero, and its square root would be
  // NaN.
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

Rgb Mean(const Image& image) {
  uint64_t r = 0, g = 0, b = 0;
  const auto& p = image.Bytes();
  const size_t n = p.size() / 3;
  if (!n) return {};
  for (size_t i = 0; i < p.size(); i += 3) r += p[i], g += p[i + 1], b += p[i + 2];
  return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
}

// Pearson correlation of the two pictures' brightness: 1 for the same pattern, -1 for its
// negative. An even change of brightness or contrast doesn't alter it. Unlike sizes or an empty
// picture give 0.
double Correlation(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return 0;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const int n = a.Width() * a.Height();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const double la = Luma(a.At(x, y)), lb = Luma(b.At(x, y));
      sa += la, sb += lb, saa += la * la, sbb += lb * lb, sab += la * lb;
    }
  const double cov = sab / n - (sa / n) * (sb / n);
  const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
  // A flat picture has no pattern to compare, and its zero variance would divide by zero below.
  if (va <= 1e-6 || vb <= 1e-6) return 0;
  return cov / std::sqrt(va * vb);
}

// Tries up to two places where the photo may lie in AREA and returns the better correlation. The
// result is never negative, since the best starts at 0.
double ShowsPhoto(const Image& area, const Image& photo) {
  if (area.Empty() || photo.Empty()) return 0;
  std::vector<Rect> candidates;
  // Fitted and centred, as a viewer lays a photo out.
  const double s = std::min(double(area.Width()) / photo.Width(), double(area.Height()) / photo.Height());
  // A 400x300 photo in a 200x200 area has scale 0.5, so it is expected at 200x150, 25 rows down.
  // The max() keeps a very narrow photo from vanishing.
  const int fw = std::max(1, int(photo.Width() * s)), fh = std::max(1, int(photo.Height() * s));
  candidates.push_back({(area.Width() - fw) / 2, (area.Height() - fh) / 2, fw, fh});
  // What differs from the area's background (its corner's colour).
  const Rgb bg = area.At(0, 0);
  int l = area.Width(), t = area.Height(), r = -1, b = -1;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) {
      const Rgb c = area.At(x, y);
      if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 24)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    }
  // With no differing pixel r stays -1 and fails this test. Boxes under 10 pixels either way are
  // dropped as too small to be the photo.
  if (r > l + 8 && b > t + 8) candidates.push_back({l, t, r - l + 1, b - t + 1});
  double best = 0;
  for (const Rect& c : candidates) {
    // Compare at a modest size: small shifts of a pixel or two between the
    // viewer's scaling and ours stay out of the measure.
    const int w = std::min(64, c.width), h = std::min(64, c.height);
    if (w < 4 || h < 4) continue;
    // Both are brought to the same w by h, as Correlation requires. The photo is stretched to the
    // candidate's shape, so a wrong aspect ratio is not noticed here.
    best = std::max(best, Correlation(area.Crop(c).Scaled(w, h), photo.Scaled(w, h)));
  }
  return best;
}

int CountNear(const Image& image, Rgb colour, int tolerance) {
  int n = 0;
  const auto& p = image.Bytes();
  for (size_t i = 0; i < p.size(); i += 3)
    if (std::abs(p[i] - colour.r) <= tolerance && std::abs(p[i + 1] - colour.g) <= tolerance &&
        std::abs(p[i + 2] - colour.b) <= tolerance)
      ++n;
  return n;
}

// The box encloses every matching pixel, so a single stray one far off widens it; SolidBox is the
// stricter search.
Rect BoxOfColour(const Image& image, Rgb colour, int tolerance) {
  int l = image.Width(), t = image.Height(), r = -1, b = -1;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb c = image.At(x, y);
      if (std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
          std::abs(c.b - colour.b) <= tolerance)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    }
  if (r < 0) return {};
  return {l, t, r - l + 1, b - t + 1};
}

// Finds the longest horizontal stretch of the colour, as a box one pixel high. The counter
// restarts in each row, and the strict comparison below keeps the topmost, then leftmost, of equal
// runs.
Rect LongestRun(const Image& image, Rgb colour, int tolerance) {
  Rect best;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0, run = 0; x < image.Width(); ++x) {
      const Rgb c = image.At(x, y);
      const bool near = std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
                        std::abs(c.b - colour.b) <= tolerance;
      run = near ? run + 1 : 0;
      if (run > best.width) best = {x - run + 1, y, run, 1};
    }
  return best;
}

// Finds a block of the colour in two passes: first the columns holding at least MINHEIGHT matching
// pixels, then the rows well filled within those columns. Stray pixels elsewhere thus don't
// stretch the box as in BoxOfColour. The column counts are totals, so the matching pixels need not
// be adjacent.
Rect SolidBox(const Image& image, Rgb colour, int tolerance, int minHeight) {
  auto near = [&](int x, int y) {
    const Rgb c = image.At(x, y);
    return std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
           std::abs(c.b - colour.b) <= tolerance;
  };
  std::vector<int> counts(size_t(image.Width()), 0);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) counts[size_t(x)] += near(x, y);
  // The leftmost run at least 8 columns wide: a window shows a photo's
  // thumbnail left of its preview.
  int bestStart = -1, bestWidth = 0;
  for (int x = 0; x < image.Width() && bestStart < 0;) {
    if (counts[size_t(x)] < minHeight) {
      ++x;
      continue;
    }
    int end = x;
    while (end < image.Width() && counts[size_t(end)] >= minHeight) ++end;
    if (end - x >= 8) bestStart = x, bestWidth = end - x;
    // A run that was too narrow is skipped whole, and the search goes on behind it.
    x = end;
  }
  if (bestStart < 0 || bestWidth < 3) return {};
  // The rows where most of those columns hold the colour.
  int top = -1, bottom = -1, bestTop = -1, bestRows = 0;
  // The extra turn past the last row closes a block that reaches the bottom edge; without it such
  // a block would not be recorded.
  for (int y = 0; y <= image.Height(); ++y) {
    int n = 0;
    if (y < image.Height())
      for (int x = bestStart; x < bestStart + bestWidth; ++x) n += near(x, y);
    // Half the columns are enough, so text or marks over the block don't split it: of 9 columns, 5
    // must match.
    if (y < image.Height() && n * 2 >= bestWidth) {
      if (top < 0) top = y;
      bottom = y;
    } else if (top >= 0) {
      if (bottom - top + 1 > bestRows) bestTop = top, bestRows = bottom - top + 1;
      top = -1;
    }
  }
  if (bestTop < 0) return {};
  return {bestStart, bestTop, bestWidth, bestRows};
}

// True when NOW looks like BEFORE again and LAST differed from both only in a small upright box,
// as a caret going on and off does. It takes three pictures, because a single change could be the
// start of anything.
bool CaretBlink(const Image& before, const Image& last, const Image& now) {
  constexpr int kTolerance = 2;
  // BEFORE is empty until WaitStill has seen a first change. The second comparison turns away a
  // LAST of another size, which At() below could not be read against.
  if (before.Empty() || DifferingFraction(now, before, kTolerance) > 0 ||
      DifferingFraction(now, last, kTolerance) >= 1.0)
    return false;
  int left = now.Width(), right = -1, top = now.Height(), bottom = -1;
  for (int y = 0; y < now.Height(); ++y)
    for (int x = 0; x < now.Width(); ++x) {
      const Rgb a = now.At(x, y), b = last.At(x, y);
      if (std::abs(a.r - b.r) > kTolerance || std::abs(a.g - b.g) > kTolerance || std::abs(a.b - b.b) > kTolerance) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  // At most 3 columns by 40 rows. The first test fails when no pixel differed.
  return right >= left && right - left < 3 && bottom - top < 40;
}

// Looks every 50 ms until the area has kept still for QUIET, and returns the last picture kept,
// also on timeout; SETTLED, which may be null, tells the two apart. While grabs come back empty,
// each look counts as a change, so the wait runs to its timeout.
Image WaitStill(const std::string& frameBuffer, const Rect& r, std::chrono::milliseconds quiet,
                std::chrono::milliseconds timeout, bool* settled) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  Image last = Grab(frameBuffer, r), before;
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    Pause(50);
    Image now = Grab(frameBuffer, r);
    const auto t = std::chrono::steady_clock::now();
    // LAST is replaced only on a change, so a slow fade is measured against the same picture until
    // it adds up to more than the tolerance.
    if (DifferingFraction(now, last, 2) > 0) {
      // A caret blinking in a field keeps the area changing: the changes
      // back and forth after the first count as none.
      const bool blink = CaretBlink(before, last, now);
      before = std::move(last);
      last = std::move(now);
      // A blink leaves the quiet period running, so a field with a caret can settle; the caret's
      // first change still restarts it, as there is no earlier picture to compare with.
      if (!blink) since = t;
    } else if (t - since >= quiet) {
      if (settled) *settled = true;
      return last;
    }
    // Checked after the quiet test, so an area that settles on the last look still counts as
    // settled.
    if (t >= end) {
      if (settled) *settled = false;
      return last;
    }
  }
}

}  // namespace road
