// Drawing ports: scrolling, pattern fills, copies through masks, text
// coverage and images, each checked pixel by pixel against a plain model of
// the same operation on random pixels, on 32- and 8-bit ports, through
// rectangular and irregular clips and with moved origins.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/port/PlatPort.h"
#include "platform/rgn/PlatRgn.h"

namespace plat {
namespace {

// Builds small ports over random pixel memory, draws into them and works out in plain arithmetic
// what the pixels should then show. A test takes a snapshot, makes the call under test, then walks
// the port row by row and derives the wanted value from the snapshot, the rules of the operation
// and Drawable, which stands for the clip. Where a colour is computed, Shown turns it into what
// the port's depth can hold. Pixels outside the clip must keep their old value, so the snapshot
// has to come before the call. Fixed seeds make a failure repeatable.
constexpr int16_t kW = 37, kH = 29;

/// A port of kW x kH random pixels whose drawing coordinates start at
/// (left, top), clipped to a rectangle or to an L-shaped region.
class TestPort {
public:
  // The port draws into fMemory without owning it, so the vector gets its full size before the
  // port is set up and must not be resized later; a reallocation would leave the port with a stale
  // address. There is one word per pixel, of which an 8-bit port uses a quarter, as its rows are
  // kW bytes long.
  TestPort(int16_t depth, int16_t left, int16_t top, bool irregularClip, uint32_t seed)
      : fDepth(depth), fLeft(left), fTop(top), fMemory(static_cast<size_t>(kW) * kH, 0),
        fPort(CreateNewPort()) {
    std::mt19937 random(seed);
    for (uint32_t& word : fMemory)
      word = static_cast<uint32_t>(random());
    // Rect lists top, left, bottom, right, while SetRectRgn below takes left, top, right, bottom.
    // Swapping the two orders still compiles.
    SetPortPixels(fPort, reinterpret_cast<uint8_t*>(fMemory.data()), depth == 32 ? kW * 4 : kW,
                  depth,
                  Rect{top, left, static_cast<int16_t>(top + kH), static_cast<int16_t>(left + kW)});
    RgnHandle clip = NewRgn();
    // The clip leaves a margin on all four sides, so a write that ignores it lands in the port's
    // own memory and shows as a changed pixel. With left and top 0 it covers columns 2 to 33 and
    // rows 1 to 26.
    SetRectRgn(clip, static_cast<int16_t>(left + 2), static_cast<int16_t>(top + 1),
               static_cast<int16_t>(left + kW - 3), static_cast<int16_t>(top + kH - 2));
    // The first notch is a hole within the clip; the second starts above the port and bites into
    // the clip's top edge. Rows that cross a notch split into two runs: row top + 8 keeps columns
    // 2 to 9 and 20 to 33.
    if (irregularClip) {
      RgnHandle notch = NewRgn();
      SetRectRgn(notch, static_cast<int16_t>(left + 10), static_cast<int16_t>(top + 8),
                 static_cast<int16_t>(left + 20), static_cast<int16_t>(top + 15));
      DiffRgn(clip, notch, clip);
      SetRectRgn(notch, static_cast<int16_t>(left + 25), static_cast<int16_t>(top - 5),
                 static_cast<int16_t>(left + 30), static_cast<int16_t>(top + 4));
      DiffRgn(clip, notch, clip);
      DisposeRgn(notch);
    }
    SetClip(fPort, clip);
    fClip = clip;
  }
  // This body runs before the members are destroyed, so the port is disposed of while its pixel
  // memory still exists.
  ~TestPort() {
    DisposeRgn(fClip);
    DisposePort(fPort);
  }
  // A copy would hold the same port and region and dispose of them a second time.
  TestPort(const TestPort&) = delete;
  TestPort& operator=(const TestPort&) = delete;

  CGrafPtr Port() const { return fPort; }
  int16_t Left() const { return fLeft; }
  int16_t Top() const { return fTop; }
  bool InPort(int32_t x, int32_t y) const {
    return x >= fLeft && x < fLeft + kW && y >= fTop && y < fTop + kH;
  }
  // Asks the region built by the test, not the port, so the expected clip does not depend on the
  // code under test. Point takes the vertical coordinate first.
  bool Drawable(int32_t x, int32_t y) const {
    return InPort(x, y) && PtInRgn(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}, fClip);
  }
  /// The colour at (x, y), as GetPixelColor gives it.
  uint32_t At(int32_t x, int32_t y) const {
    return GetPixelColor(fPort, static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  /// Every pixel's colour, row by row.
  std::vector<uint32_t> Colours() const {
    std::vector<uint32_t> out;
    for (int32_t y = fTop; y < fTop + kH; ++y)
      for (int32_t x = fLeft; x < fLeft + kW; ++x)
        out.push_back(At(x, y));
    return out;
  }
  /// The raw bytes of the pixel at (x, y).
  std::vector<uint8_t> Raw(int32_t x, int32_t y) const {
    // The row length must match the one given to SetPortPixels. The pixel at (left + 2, top + 1)
    // starts at byte 1 * 37 + 2 = 39 in an 8-bit port and at byte 39 * 4 = 156 in a 32-bit one.
    const size_t bpp = fDepth / 8;
    const auto* base = reinterpret_cast<const uint8_t*>(fMemory.data()) +
                       static_cast<size_t>(y - fTop) * kW * bpp +
                       static_cast<size_t>(x - fLeft) * bpp;
    return std::vector<uint8_t>(base, base + bpp);
  }

private:
  int16_t fDepth, fLeft, fTop;
  std::vector<uint32_t> fMemory;
  CGrafPtr fPort;
  RgnHandle fClip = nullptr;
};

// Weighs the channels by 30, 59 and 11 hundredths; the 50 rounds to nearest. 0x12A034 gives (540 +
// 9440 + 572 + 50) / 100 = 106, so 0x6A6A6A. A grey maps to itself, so applying this twice does no
// harm.
uint32_t Grey(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const uint32_t l = (r * 30 + g * 59 + b * 11 + 50) / 100;
  return (l << 16) | (l << 8) | l;
}

/// What a port of the depth shows after a colour is written to it.
uint32_t Shown(int16_t depth, uint32_t rgb) { return depth == 32 ? rgb & 0xFFFFFFu : Grey(rgb); }

// Blends s over d channel by channel with weight a out of 255, where 127 rounds to nearest. Weight
// 255 gives exactly s and 0 exactly d. For s = 224, d = 17 and a = 128 a channel becomes (28672 +
// 2159 + 127) / 255 = 121.
uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

struct Layout {
  int16_t depth;
  int16_t left, top;
  bool irregular;
};
// Each depth meets a rectangular and an irregular clip, and one origin is negative across, another
// negative down, which exposes code that confuses port coordinates with memory offsets.
const Layout kLayouts[] = {
    {32, 0, 0, false}, {32, -20, 13, true}, {8, 0, 0, true}, {8, 5, -9, false}};

std::string Name(const Layout& l) {
  return std::to_string(l.depth) + "-bit at (" + std::to_string(l.left) + ", " +
         std::to_string(l.top) + ")" + (l.irregular ? ", irregular clip" : "");
}

TEST(PortKernels, ScrollMovesThePixelsInEveryDirection) {
  // The signs cover both copying orders on each axis, since source and target overlap. The last
  // move, 40 down, exceeds the rectangle's height of 25, so no pixel has a source and the whole
  // visible part must end up in the update region.
  const struct {
    int16_t dh, dv;
  } moves[] = {{0, 7}, {0, -7}, {5, 0}, {-5, 0}, {3, 4}, {-3, -4}, {6, -2}, {-6, 2}, {0, 40}};
  for (const Layout& layout : kLayouts)
    for (const auto& m : moves) {
      TestPort port(layout.depth, layout.left, layout.top, layout.irregular, 7);
      // A rectangle that reaches out of the port on the left.
      const Rect r{static_cast<int16_t>(layout.top + 2), static_cast<int16_t>(layout.left - 4),
                   static_cast<int16_t>(layout.top + 27), static_cast<int16_t>(layout.left + 33)};
      const auto inside = [&](int32_t x, int32_t y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom && port.Drawable(x, y);
      };
      std::vector<std::vector<uint8_t>> before;
      for (int32_t y = layout.top; y < layout.top + kH; ++y)
        for (int32_t x = layout.left; x < layout.left + kW; ++x)
          before.push_back(port.Raw(x, y));
      const auto old = [&](int32_t x, int32_t y) {
        return before[static_cast<size_t>((y - layout.top) * kW + (x - layout.left))];
      };
      RgnHandle update = NewRgn();
      ScrollRect(port.Port(), r, m.dh, m.dv, update);
      for (int32_t y = layout.top; y < layout.top + kH; ++y)
        for (int32_t x = layout.left; x < layout.left + kW; ++x) {
          // A pixel moves only if both it and its source lie in the rectangle and the clip. With
          // dh = 5 and the plain clip, column left + 2 would read left - 3, which is outside the
          // port, so left + 7 is the first column that receives a moved pixel.
          const bool moved = inside(x, y) && inside(x - m.dh, y - m.dv);
          const auto& want = moved ? old(x - m.dh, y - m.dv) : old(x, y);
          ASSERT_EQ(port.Raw(x, y), want)
              << Name(layout) << " by " << m.dh << ", " << m.dv << " at " << x << ", " << y;
          // Exposed pixels are expected to keep their old bytes: scrolling reports them in the
          // update region but does not erase them. Pixels outside the rectangle or the clip must
          // not be reported.
          const bool exposed = inside(x, y) && !moved;
          ASSERT_EQ(PtInRgn(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}, update),
                    exposed)
              << Name(layout) << " by " << m.dh << ", " << m.dv << " at " << x << ", " << y;
        }
      DisposeRgn(update);
    }
}

TEST(PortKernels, PatternFillsFollowTheModeThePatternAndItsOrigin) {
  const Pattern patterns[] = {
      Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      Pattern{{0, 0, 0, 0, 0, 0, 0, 0}},
      Pattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      Pattern{{0x81, 0x42, 0x24, 0x18, 0x0F, 0xF0, 0x3C, 0x01}},
  };
  // Colour channels have 16 bits, and the model takes the high byte of each: the foreground
  // becomes 0x12A034 and the background 0xF008C0.
  const RGBColor fore{0x1200, 0xA000, 0x3400}, back{0xF000, 0x0800, 0xC000};
  for (const Layout& layout : kLayouts)
    for (const Pattern& pat : patterns)
      for (int16_t mode = patCopy; mode <= notPatBic; ++mode) {
        TestPort port(layout.depth, layout.left, layout.top, layout.irregular, 11);
        CGrafPtr p = port.Port();
        RGBForeColor(p, fore);
        RGBBackColor(p, back);
        PenPat(p, pat);
        PenMode(p, mode);
        SetPatternOrigin(p, Point{5, 3});
        const std::vector<uint32_t> before = port.Colours();
        // The oval reaches past the port's top and right edges. The model asks this same region
        // which pixels are inside, so the test checks the fill and not the oval's shape.
        RgnHandle oval = NewRgn();
        ShapeOval(oval,
                  Rect{static_cast<int16_t>(layout.top - 3), static_cast<int16_t>(layout.left + 1),
                       static_cast<int16_t>(layout.top + 25),
                       static_cast<int16_t>(layout.left + 40)});
        PaintRgn(p, oval);
        const uint32_t f = Shown(layout.depth, 0xFF000000u | 0x12A034u);
        const uint32_t b = Shown(layout.depth, 0xFF000000u | 0xF008C0u);
        size_t i = 0;
        for (int32_t y = layout.top; y < layout.top + kH; ++y)
          for (int32_t x = layout.left; x < layout.left + kW; ++x, ++i) {
            uint32_t want = before[i];
            if (port.Drawable(x, y) &&
                PtInRgn(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}, oval)) {
              // The pattern origin, 5 down and 3 across, counts from the port's top-left corner,
              // not from coordinate 0. Left of or above it the offsets are negative, and & 7 wraps
              // them: -3 becomes column 5, and -5 becomes row 3. The highest bit of a pattern byte
              // is the leftmost pixel.
              const int32_t px = x - layout.left - 3, py = y - layout.top - 5;
              bool bit = (pat.pat[static_cast<size_t>(py & 7)] >> (7 - (px & 7))) & 1;
              // An inverted mode acts as its plain counterpart with the pattern bit flipped. The
              // subtraction of 4 relies on the two groups of modes having the same order.
              if (mode >= notPatCopy)
                bit = !bit;
              switch (mode >= notPatCopy ? mode - 4 : mode) {
              case patCopy: want = bit ? f : b; break;
              case patOr: want = bit ? f : want; break;
              case patXor: want = bit ? want ^ 0xFFFFFFu : want; break;
              case patBic: want = bit ? b : want; break;
              }
            }
            ASSERT_EQ(port.At(x, y), want)
                << Name(layout) << ", mode " << mode << " at " << x << ", " << y;
          }
        DisposeRgn(oval);
      }
}

TEST(PortKernels, ColourPatternsTileFromThePatternOrigin) {
  for (const Layout& layout : kLayouts) {
    TestPort port(layout.depth, layout.left, layout.top, layout.irregular, 3);
    PixPatHandle pat = NewPixPat(3, 5);
    for (size_t i = 0; i < pat->pixels.size(); ++i)
      pat->pixels[i] = static_cast<uint32_t>(0x10305 * (i + 1) * 37) & 0xFFFFFFu;
    PenPixPat(port.Port(), pat);
    SetPatternOrigin(port.Port(), Point{-4, 2});
    const std::vector<uint32_t> before = port.Colours();
    RgnHandle all = NewRgn();
    // Larger than the port in every layout, so the clip alone limits what is painted.
    SetRectRgn(all, -100, -100, 100, 100);
    PaintRgn(port.Port(), all);
    size_t i = 0;
    for (int32_t y = layout.top; y < layout.top + kH; ++y)
      for (int32_t x = layout.left; x < layout.left + kW; ++x, ++i) {
        // In C++ the remainder of a negative number is negative, so the divisor is added before a
        // second remainder. At the port's top-left corner px is (-2 + 3) % 3 = 1 and py is 4,
        // which picks entry 4 * 3 + 1 = 13.
        const int32_t px = ((x - layout.left - 2) % 3 + 3) % 3;
        const int32_t py = ((y - layout.top + 4) % 5 + 5) % 5;
        const uint32_t want =
            port.Drawable(x, y) ? Shown(layout.depth, pat->pixels[static_cast<size_t>(py * 3 + px)])
                                : before[i];
        ASSERT_EQ(port.At(x, y), want) << Name(layout) << " at " << x << ", " << y;
      }
    DisposeRgn(all);
    DisposePixPat(pat);
  }
}

TEST(PortKernels, CopiesScaleBlendThroughMasksAndMayOverlapTheirSource) {
  const struct {
    const char* what;
    int16_t srcDepth;
    bool masked;
    bool samePort;
    Rect srcRect, maskRect, dstRect; // relative to the ports' top-left
  } cases[] = {
      {"plain", 32, false, false, {3, 2, 20, 30}, {}, {5, 1, 22, 29}},
      {"plain from 8 bits", 8, false, false, {3, 2, 20, 30}, {}, {5, 1, 22, 29}},
      {"scaled up and down", 32, false, false, {0, 0, 7, 10}, {}, {4, 3, 25, 8}},
      {"source partly outside its port", 32, false, false, {-6, -8, 14, 12}, {}, {2, 2, 22, 22}},
      {"through a mask", 32, true, false, {3, 2, 20, 30}, {1, 1, 18, 29}, {5, 1, 22, 29}},
      {"through a scaled mask", 8, true, false, {0, 0, 12, 12}, {0, 0, 6, 30}, {2, 2, 26, 14}},
      {"onto itself, down and right", 32, false, true, {0, 0, 20, 25}, {}, {3, 2, 23, 27}},
      {"onto itself, up and left", 32, false, true, {3, 2, 23, 27}, {}, {0, 0, 20, 25}},
      {"onto itself, scaled", 32, false, true, {0, 0, 20, 20}, {}, {2, 1, 30, 17}},
  };
  for (const Layout& layout : kLayouts)
    for (const auto& c : cases) {
      TestPort dst(layout.depth, layout.left, layout.top, layout.irregular, 21);
      TestPort other(c.srcDepth, 0, 0, false, 22);
      TestPort mask(8, 0, 0, false, 23);
      // A copy within one port reads from dst itself, whose origin moves with the layout; the
      // separate source starts at 0, 0. Hence the source rectangle is shifted by the source's own
      // corner.
      const TestPort& src = c.samePort ? dst : other;
      const int16_t sl = src.Left(), st = src.Top();
      const Rect srcRect{
          static_cast<int16_t>(c.srcRect.top + st), static_cast<int16_t>(c.srcRect.left + sl),
          static_cast<int16_t>(c.srcRect.bottom + st), static_cast<int16_t>(c.srcRect.right + sl)};
      const Rect dstRect{static_cast<int16_t>(c.dstRect.top + layout.top),
                         static_cast<int16_t>(c.dstRect.left + layout.left),
                         static_cast<int16_t>(c.dstRect.bottom + layout.top),
                         static_cast<int16_t>(c.dstRect.right + layout.left)};
      // Taken before the copy, so for overlapping rectangles the model demands the result of
      // reading the whole source first and writing afterwards.
      const std::vector<uint32_t> srcBefore = src.Colours(), dstBefore = dst.Colours();
      const auto srcAt = [&](int32_t x, int32_t y) {
        return srcBefore[static_cast<size_t>((y - st) * kW + (x - sl))];
      };
      if (c.masked)
        CopyDeepMask(src.Port(), mask.Port(), dst.Port(), srcRect, c.maskRect, dstRect);
      else
        CopyBits(src.Port(), dst.Port(), srcRect, dstRect);
      const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
      const int32_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
      // Both are 0 in the cases without a mask, and are used only when there is one.
      const int32_t mw = c.maskRect.right - c.maskRect.left,
                    mh = c.maskRect.bottom - c.maskRect.top;
      size_t i = 0;
      for (int32_t y = layout.top; y < layout.top + kH; ++y)
        for (int32_t x = layout.left; x < layout.left + kW; ++x, ++i) {
          uint32_t want = dstBefore[i];
          const int32_t ox = x - dstRect.left, oy = y - dstRect.top;
          if (dst.Drawable(x, y) && ox >= 0 && ox < dw && oy >= 0 && oy < dh) {
            // Scaling picks the nearest source pixel by truncating division, with no averaging. In
            // the case that scales both ways, 10 columns go to 5 and 7 rows to 21: target column 3
            // reads source column 6, and target rows 3 to 5 all read row 1.
            const int32_t sx = srcRect.left + ox * sw / dw, sy = srcRect.top + oy * sh / dh;
            // Where the source rectangle leaves its port the target stays as it was. Only the
            // source's bounds count here, not its clip.
            if (src.InPort(sx, sy)) {
              uint32_t a = 255;
              if (c.masked) {
                const int32_t mx = c.maskRect.left + ox * mw / dw,
                              my = c.maskRect.top + oy * mh / dh;
                // A black mask pixel copies fully, a white one not at all, and greys blend: grey
                // 55 gives weight 200.
                a = mask.InPort(mx, my) ? 255 - (mask.At(mx, my) & 0xFF) : 0;
              }
              // The blend uses the source's colours, and only its result becomes grey on an 8-bit
              // port; converting the source first could round differently.
              if (a == 255)
                want = Shown(layout.depth, srcAt(sx, sy));
              else if (a != 0)
                want = Shown(layout.depth, Mix(srcAt(sx, sy), want, a));
            }
          }
          ASSERT_EQ(dst.At(x, y), want)
              << Name(layout) << ", " << c.what << " at " << x << ", " << y;
        }
    }
}

TEST(PortKernels, CoverageAndImagesBlendOverThePort) {
  std::mt19937 random(5);
  std::vector<uint8_t> coverage(30 * 20);
  // Puts in both extremes for certain: entry 5 is 255, while 0, 7 and 35 are 0, because the test
  // for 7 comes first.
  for (size_t i = 0; i < coverage.size(); ++i)
    coverage[i] = i % 7 == 0 ? 0 : i % 5 == 0 ? 255 : static_cast<uint8_t>(random());
  std::vector<uint32_t> image(30 * 20);
  for (size_t i = 0; i < image.size(); ++i) {
    const uint32_t a = i % 6 == 0 ? 0 : i % 4 == 0 ? 255 : random() & 0xFF;
    // The image's channels are already multiplied by their alpha, so none may exceed it. The
    // remainder by a + 1 ensures this and also works for alpha 0.
    const auto part = [&] { return static_cast<uint32_t>(random() % (a + 1)); };
    image[i] = a << 24 | part() << 16 | part() << 8 | part();
  }
  const RGBColor fore{0x2000, 0x4000, 0xE000}, back{0xFF00, 0xEE00, 0x1100};
  for (const Layout& layout : kLayouts)
    for (int kind = 0; kind < 3; ++kind) {
      TestPort port(layout.depth, layout.left, layout.top, layout.irregular, 31);
      CGrafPtr p = port.Port();
      RGBForeColor(p, fore);
      RGBBackColor(p, back);
      TextMode(p, kind == 0 ? 0 : 1);
      const std::vector<uint32_t> before = port.Colours();
      // The clipped rows must still count as rows of the data: the clip's first row, layout.top +
      // 1, shows box row 5, whose entries start at 5 * 30 = 150.
      const int32_t left = layout.left + 9, top = layout.top - 4; // the box sticks out at the top
      if (kind < 2)
        PaintCoverage(p, left, top, 30, 20, coverage.data(), 30);
      else
        PaintImage(p, left, top, 30, 20, image.data(), 30);
      size_t i = 0;
      for (int32_t y = layout.top; y < layout.top + kH; ++y)
        for (int32_t x = layout.left; x < layout.left + kW; ++x, ++i) {
          uint32_t want = before[i];
          const int32_t ox = x - left, oy = y - top;
          if (port.Drawable(x, y) && ox >= 0 && ox < 30 && oy >= 0 && oy < 20) {
            const size_t k = static_cast<size_t>(oy * 30 + ox);
            // What was there, as a colour of the port's depth.
            const uint32_t under = before[i];
            // Text mode 0 replaces the whole box, blending the foreground over the background
            // colour, so even coverage 0 changes a pixel. In the other two kinds a zero leaves the
            // port alone.
            if (kind == 0)
              want = Shown(layout.depth, Mix(0x2040E0, 0xFFEE11, coverage[k]));
            else if (kind == 1 && coverage[k] != 0)
              want = Shown(layout.depth, Mix(0x2040E0, under, coverage[k]));
            else if (kind == 2 && (image[k] >> 24) != 0) {
              const uint32_t s = image[k], a = s >> 24;
              uint32_t out = 0;
              for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (under >> shift) & 0xFF;
                // The source channel is added as it is, since it already carries its alpha; only
                // the old pixel is weighted. With alpha 128, a channel of 100 over 200 gives 100 +
                // (200 * 127 + 127) / 255 = 200.
                out |= std::min<uint32_t>(sc + (dc * (255 - a) + 127) / 255, 255) << shift;
              }
              want = Shown(layout.depth, out);
            }
          }
          ASSERT_EQ(port.At(x, y), want)
              << Name(layout) << ", kind " << kind << " at " << x << ", " << y;
        }
    }
}

} // namespace
} // namespace plat
