//===- formats/pixels/PixelAccess.cpp - Reading and rearranging samples ----===//
//
// Single pixels, four-byte pixels for drawing, chunky conversion, rotation
// and the resize entry points of Pixels. The memory kernels are called
// through their suite table. Offsets are computed in 64 bits; geometry
// whose rows the 32-bit kernels cannot step over writes nothing.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"
#include "framework/runtime/CRect.h"

namespace Velmira {

namespace {

// The table slot is cast to the type of the reference kernel, so a changed kernel signature has to
// be followed in these wrappers and their callers. Counts and row steps are signed 32-bit here,
// which is why callers test a buffer's rowBytes before they narrow it.
void MoveRect(const void* s, void* d, int32_t rows, int32_t bytes, int32_t sr, int32_t dr) {
  BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(s, d, rows, bytes, sr, dr);
}
void StepSetRect(void* d, int32_t rows, int32_t columns, int32_t rowBytes, int32_t step, int32_t value) {
  BNSlot<decltype(&RefBNStepSetRect)>(BNMemory, kBNStepSetRect)(d, rows, columns, rowBytes, step, value);
}
void Interleave3to4(const void* p0, const void* p1, const void* p2, void* d, int32_t rows, int32_t columns,
                    int32_t planeRowBytes, int32_t dstRowBytes) {
  BNSlot<decltype(&RefBNInterleave3to4)>(BNMemory, kBNInterleave3to4)(p0, p1, p2, d, rows, columns, planeRowBytes,
                                                                     dstRowBytes);
}
void Interleave4to4(const void* p0, const void* p1, const void* p2, const void* p3, void* d, int32_t rows,
                    int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes) {
  BNSlot<decltype(&RefBNInterleave4to4)>(BNMemory, kBNInterleave4to4)(p0, p1, p2, p3, d, rows, columns,
                                                                     planeRowBytes, dstRowBytes);
}

/// The samples of a file-backed buffer, decoded for one operation.
PixelsPtr Loaded(const Pixels& p) {
  // An empty answer has several meanings: the samples are already in memory, there is no file to
  // read, or decoding gave nothing. Callers therefore test data themselves first.
  if (p.data || p.path.IsEmpty())
    return PixelsPtr();
  return p.CreateInMemoryPixels(true, nullptr);
}

/// Clips rect to the buffer's width × height and moves destination by the
/// part cut off at the left and top. False when nothing is left.
bool ClipToBuffer(const Pixels& p, Tarvo::CRectL& rect, uint8_t*& destination, int32_t destinationRowBytes) {
  // The edges are compared in 64 bits because width and height are unsigned and may exceed
  // INT32_MAX. The results fit int32_t again, since left and top are at least 0 and right and
  // bottom are no larger than the rect's own.
  const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
  const int64_t right = std::min<int64_t>(rect.right, p.width), bottom = std::min<int64_t>(rect.bottom, p.height);
  if (right <= left || bottom <= top)
    return false;
  // This must run before rect is overwritten, since it needs the old corner. For rect {-2, -1, 5,
  // 4} on a 10 × 10 buffer with destination rows of 40 bytes, the destination moves 1 * 40 + 2 * 4
  // = 48 bytes and rect becomes {0, 0, 5, 4}.
  destination += (top - rect.top) * int64_t(destinationRowBytes) + (left - rect.left) * 4;
  rect = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  return true;
}

/// Whether the 32-bit kernels can walk rows of the buffer and of a
/// destination of columns four-byte pixels.
bool KernelsReach(const Pixels& p, int64_t columns) {
  // The widest destination that passes has 536870911 columns, which is 2147483644 bytes a row.
  return p.rowBytes <= uint32_t(INT32_MAX) && columns * 4 <= INT32_MAX;
}

// Widened before the multiplication: 65536 rows of 65536 bytes would otherwise wrap to 0. In a
// planar buffer this is also the distance from a sample to the same pixel's next sample.
uint64_t PlaneSize(const Pixels& p) { return uint64_t(p.rowBytes) * p.height; }

// Expects a rect already clipped to the buffer and a buffer that has samples. Layouts and channel
// counts without a branch here leave the destination as it was.
void UnmanagedClipped(const Pixels& p, uint8_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& r) {
  const int32_t rows = r.bottom - r.top, columns = r.right - r.left;
  if (!KernelsReach(p, columns))
    return;
  const uint8_t* base = p.Base();
  const int32_t rowBytes = int32_t(p.rowBytes);
  if (p.format == Pixels::kChunky) {
    const uint8_t* source = base + uint64_t(r.top) * p.rowBytes + uint64_t(r.left) * uint32_t(p.channels);
    // Four-byte pixels already have the destination's layout, so their rows are copied as they
    // stand, first byte included.
    if (p.channels == 4)
      MoveRect(source, destination, rows, columns * 4, rowBytes, destinationRowBytes);
    else if (p.channels == 3)
      InterleaveChunky3to4(source, destination, rows, columns, p.rowBytes, destinationRowBytes);
  } else if (p.format == Pixels::kPlanar && p.channels >= 3) {
    const uint64_t plane = PlaneSize(p);
    // With four planes the first one is skipped, so that the three colour planes are the ones
    // interleaved. With rowBytes 8 and height 4 a plane is 32 bytes, and pixel (3, 2) starts at 2
    // * 8 + 3 + 32 = 51, its other samples at 83 and 115.
    const uint8_t* first = base + uint64_t(r.top) * p.rowBytes + uint32_t(r.left) + (p.channels == 4 ? plane : 0);
    Interleave3to4(first, first + plane, first + 2 * plane, destination, rows, columns, rowBytes,
                   destinationRowBytes);
    // Step 4 from the start of the destination addresses the first byte of each pixel, which
    // becomes 255 even where the buffer has a fourth plane of its own.
    StepSetRect(destination, rows, columns, destinationRowBytes, 4, 255);
  }
}

} // namespace

// --- Single pixels ----------------------------------------------------------------------

bool Pixels::GetPixelValue(int32_t x, int32_t y, PixelValue& value) const {
  // False means only that there are no samples. True does not prove that value was written: an
  // empty buffer, or a colour space and channel count without a branch below, leaves it unchanged,
  // so callers should set it beforehand.
  const uint8_t* base = Base();
  if (!base)
    return false;
  if (width == 0 || height == 0 || channels <= 0)
    return true;
  // Coordinates outside the buffer read the nearest edge pixel: in a row of 10, x = -5 reads
  // column 0 and x = 100 reads column 9. The test for empty sides above has to come first, because
  // clamp needs an upper bound that is not below the lower one.
  const uint64_t cx = uint64_t(std::clamp<int64_t>(x, 0, int64_t(width) - 1));
  const uint64_t cy = uint64_t(std::clamp<int64_t>(y, 0, int64_t(height) - 1));
  // The first argument lands in the top byte: pack(255, 16, 32, 48) is 0xFF102030.
  const auto pack = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; };
  if (channels == 1) {
    const uint8_t g = base[cy * rowBytes + cx];
    value = pack(255, g, g, g);
    return true;
  }
  if (format == kChunky) {
    const uint8_t* p = base + cy * rowBytes + cx * uint32_t(channels);
    // Three-channel RGB stores no leading byte, so 255 stands in for it. Grayscale that gets here
    // has at least two channels, with the gray second, and that one sample fills the three low
    // bytes.
    if (colorSpace == kRGB && channels == 3)
      value = pack(255, p[0], p[1], p[2]);
    else if ((colorSpace == kRGB || colorSpace == kCMYK) && channels >= 4)
      value = pack(p[0], p[1], p[2], p[3]);
    else if (colorSpace == kGrayscale)
      value = pack(p[0], p[1], p[1], p[1]);
    return true;
  }
  const uint8_t* p = base + cy * rowBytes + cx;
  // The same choices as for chunky pixels, with the samples one plane apart instead of one byte.
  const uint64_t plane = PlaneSize(*this);
  if ((colorSpace == kRGB || colorSpace == kCMYK) && channels >= 4)
    value = pack(p[0], p[plane], p[2 * plane], p[3 * plane]);
  else if (colorSpace == kRGB && channels == 3)
    value = pack(255, p[0], p[plane], p[2 * plane]);
  else if (colorSpace == kGrayscale)
    value = pack(p[0], p[plane], p[plane], p[plane]);
  return true;
}

bool Pixels::SetPixelValue(int32_t x, int32_t y, PixelValue value) {
  uint8_t* base = Base();
  if (!base)
    return false;
  if (width == 0 || height == 0 || channels <= 0)
    return true;
  // Clamped as in GetPixelValue, so a write outside the buffer changes the nearest edge pixel
  // rather than being ignored.
  const uint64_t cx = uint64_t(std::clamp<int64_t>(x, 0, int64_t(width) - 1));
  const uint64_t cy = uint64_t(std::clamp<int64_t>(y, 0, int64_t(height) - 1));
  // The reverse of GetPixelValue's packing: 0xFF102030 gives b3 = 255, b2 = 16, b1 = 32 and b0 =
  // 48.
  const uint8_t b3 = uint8_t(value >> 24), b2 = uint8_t(value >> 16), b1 = uint8_t(value >> 8), b0 = uint8_t(value);
  if (channels == 1) {
    // Only the low byte is kept. GetPixelValue repeats it in the three low bytes, so a gray value
    // survives the round trip.
    base[cy * rowBytes + cx] = b0;
    return true;
  }
  uint8_t* p;
  // The distance between two samples of one pixel, which lets the same assignments below serve
  // both layouts.
  uint64_t step;
  if (format == kChunky) {
    p = base + cy * rowBytes + cx * uint32_t(channels);
    step = 1;
  } else {
    p = base + cy * rowBytes + cx;
    step = PlaneSize(*this);
  }
  if (colorSpace == kRGB && channels == 3) {
    // There is no place for the top byte in three channels, so b3 is dropped.
    p[0] = b2;
    p[step] = b1;
    p[2 * step] = b0;
  } else if ((colorSpace == kRGB || colorSpace == kCMYK) && channels >= 4) {
    p[0] = b3;
    p[step] = b2;
    p[2 * step] = b1;
    p[3 * step] = b0;
  } else if (colorSpace == kGrayscale) {
    // The gray comes from b0 alone; b2 and b1 are ignored, so a value whose low bytes differ is
    // not averaged.
    p[0] = b3;
    p[step] = b0;
  }
  return true;
}

// --- Drawing ----------------------------------------------------------------------------

void Pixels::GetPixels(uint32_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& screen,
                       bool compensate) const {
  // The sides are capped because the rect holds signed 32-bit edges; a larger side would turn
  // negative and clip to nothing.
  GetPixelsRect(destination, destinationRowBytes, {0, 0, int32_t(std::min<uint32_t>(width, INT32_MAX)),
                                                   int32_t(std::min<uint32_t>(height, INT32_MAX))},
                screen, compensate);
}

void Pixels::GetPixelsRect(uint32_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& source,
                           const Tarvo::CRectL& screen, bool compensate) const {
  if (!destination)
    return;
  // The decoded copy is held only for this call, and the whole request is passed on to it. If
  // decoding fails, the destination is left untouched.
  if (!data) {
    if (PixelsPtr loaded = Loaded(*this))
      loaded->GetPixelsRect(destination, destinationRowBytes, source, screen, compensate);
    return;
  }
  // Destination stands for the top left corner of source as the caller gave it, not of the clipped
  // part, so out has to move together with rect.
  Tarvo::CRectL rect = source;
  auto* out = reinterpret_cast<uint8_t*>(destination);
  if (!ClipToBuffer(*this, rect, out, destinationRowBytes))
    return;
  // An empty screen rect names no monitor and so selects the plain copy for RGB.
  const bool onScreen = screen.left < screen.right && screen.top < screen.bottom;
  // RGB is converted for the monitor only when the buffer, the caller, the screen and the
  // compensation test all agree. Other colour spaces skip this branch whatever compensate says,
  // because their samples cannot be drawn as RGB without a transform.
  if (colorSpace == kRGB && !(colorManaged && compensate && onScreen && CanColorCompensate())) {
    UnmanagedClipped(*this, out, destinationRowBytes, rect);
    return;
  }
  const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left;
  // These exits write nothing, so the caller sees the destination's previous contents.
  if (!KernelsReach(*this, columns) || !MonitorTransform::NeedToTransformPixels(*this))
    return;
  MonitorTransformPtr transform = MonitorTransformMgr::Instance()->GetMonitorTransform(screen);
  if (!transform)
    return;
  transform->TransformThumbImage(*this, out, rect, uint32_t(destinationRowBytes));
  // Done last, so the first byte of each pixel ends as 255 whatever the transform put there.
  StepSetRect(out, rows, columns, destinationRowBytes, 4, 255);
}

void Pixels::GetUnmanagedPixels(uint32_t* destination, int32_t destinationRowBytes,
                                const Tarvo::CRectL& source) const {
  // Unlike GetPixelsRect, this does not decode a file: without samples in memory it writes
  // nothing. It does not look at the colour space either, so four-channel CMYK samples arrive
  // unconverted.
  if (!destination || !Base())
    return;
  Tarvo::CRectL rect = source;
  auto* out = reinterpret_cast<uint8_t*>(destination);
  if (ClipToBuffer(*this, rect, out, destinationRowBytes))
    UnmanagedClipped(*this, out, destinationRowBytes, rect);
}

// --- Rearranging -------------------------------------------------------------------------

void Pixels::SwapRedBlueChannels() {
  // Works in place and leaves byte 0 alone: FF 10 20 30 becomes FF 30 20 10. A second call
  // restores the old order.
  uint8_t* base = Base();
  if (!base || format != kChunky || channels != 4)
    return;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* p = base + uint64_t(y) * rowBytes;
    for (uint32_t x = 0; x < width; ++x, p += 4)
      std::swap(p[1], p[3]);
  }
}

PixelsPtr Pixels::ConvertToChunky() {
  if (!data)
    return Loaded(*this); // the decoder makes chunky buffers
  // This is the same object and not a copy, so writing to the result writes to this buffer. Only a
  // planar source gives a separate one.
  if (format == kChunky)
    return shared_from_this();
  if (channels <= 0)
    return PixelsPtr();
  PixelsPtr result = Make(width, height, true, colorSpace, kChunky, colorManaged, channels, true);
  if (!result || !result->Base())
    return PixelsPtr();
  // Make is not given the profile, so it is carried over here; otherwise the result would lose it.
  result->profile = profile;
  const uint8_t* source = Base();
  uint8_t* out = result->Base();
  const uint64_t plane = PlaneSize(*this);
  const uint32_t n = uint32_t(channels);
  if (n == 1) {
    // Row by row: a source may pad its rows more than a chunky one.
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(out + uint64_t(y) * result->rowBytes, source + uint64_t(y) * rowBytes, width);
  } else if (n == 4 && rowBytes <= uint32_t(INT32_MAX) && result->rowBytes <= uint32_t(INT32_MAX)) {
    // Plane 0 becomes byte 0 of each pixel. The row sizes were tested just above because the
    // kernel takes them as signed 32-bit values.
    Interleave4to4(source, source + plane, source + 2 * plane, source + 3 * plane, out, int32_t(height),
                   int32_t(width), int32_t(rowBytes), int32_t(result->rowBytes));
  } else {
    // Handles the other channel counts, and four channels whose rows are too long for the kernel.
    // With three planes of 32 bytes, sample 2 of pixel 5 in row 0 is read from 2 * 32 + 5 = 69.
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* s = source + uint64_t(y) * rowBytes;
      uint8_t* d = out + uint64_t(y) * result->rowBytes;
      for (uint32_t x = 0; x < width; ++x, d += n)
        for (uint32_t k = 0; k < n; ++k)
          d[k] = s[k * plane + x];
    }
  }
  return result;
}

PixelsPtr Pixels::Rotate(uint32_t degrees) {
  if (!data) {
    PixelsPtr loaded = Loaded(*this);
    return loaded ? loaded->Rotate(degrees) : PixelsPtr();
  }
  if (format != kChunky) {
    PixelsPtr chunky = ConvertToChunky();
    // The format is tested again so that a result that is still not chunky ends here instead of
    // recursing without end.
    return chunky && chunky->format == kChunky ? chunky->Rotate(degrees) : PixelsPtr();
  }
  // Other angles give an empty answer, 0 and 360 included; they do not give a copy.
  if ((degrees != 90 && degrees != 180 && degrees != 270) || channels <= 0)
    return PixelsPtr();
  const uint32_t W = width, H = height;
  const bool quarter = degrees != 180;
  // A quarter turn swaps the sides: 3 × 2 becomes 2 × 3.
  PixelsPtr result = Make(quarter ? H : W, quarter ? W : H, false, colorSpace, kChunky, colorManaged, channels, true);
  if (!result || !result->Base())
    return PixelsPtr();
  result->profile = profile;
  const uint32_t n = uint32_t(channels);
  const uint8_t* source = Base();
  uint8_t* out = result->Base();
  // The result has its own row size, which need not match the source's, so the two are stepped
  // separately.
  const uint64_t outRow = result->rowBytes;
  for (uint32_t y = 0; y < H; ++y) {
    const uint8_t* s = source + uint64_t(y) * rowBytes;
    for (uint32_t x = 0; x < W; ++x, s += n) {
      uint64_t column, row;
      // Turns are clockwise. In a 3 × 2 source, 90 degrees sends pixel (0, 0) to column 1, row 0,
      // the top right corner, and 270 degrees sends it to column 0, row 2, the bottom left one.
      if (degrees == 90) {
        column = H - 1 - y;
        row = x;
      } else if (degrees == 180) {
        column = W - 1 - x;
        row = H - 1 - y;
      } else {
        column = y;
        row = W - 1 - x;
      }
      std::memcpy(out + row * outRow + column * n, s, n);
    }
  }
  return result;
}

PixelsPtr Pixels::Resize(uint32_t size, ScaleQuality quality) {
  // An empty answer here means that the image already fits, so callers go on using this buffer.
  // After this test the longer side is greater than size, hence not zero, and the divisions below
  // are defined.
  if (width <= size && height <= size)
    return PixelsPtr();
  // 64-bit products: the quotient is the 32-bit one wherever that does not
  // wrap.
  uint64_t w, h;
  if (width >= height) {
    w = size;
    // The quotient is rounded down: 4000 × 3000 at size 256 gives 256 × 192. A 1000 × 1 strip at
    // size 100 gives height 0, which the overload called below raises to 1.
    h = uint64_t(height) * size / width;
  } else {
    w = uint64_t(width) * size / height;
    h = size;
  }
  return Resize(uint32_t(w), uint32_t(h), quality);
}

PixelsPtr Pixels::Resize(uint32_t w, uint32_t h, ScaleQuality quality) {
  if (!data && path.NotEmpty()) {
    PixelsPtr loaded = Loaded(*this);
    return loaded ? loaded->Resize(w, h, quality) : PixelsPtr();
  }
  const uint32_t tw = w ? w : 1, th = h ? h : 1;
  // Refuses only when neither side shrinks. A 100 × 50 buffer asked for 50 × 80 is still resized,
  // so one side may grow.
  if (tw >= width && th >= height)
    return PixelsPtr();
  return ResizeWithQuality(shared_from_this(), long(tw), long(th), quality, false);
}

PixelsPtr Pixels::ResizeAndAllowUpSampling(uint32_t longSide, uint32_t shortSide, ScaleQuality quality) {
  if (!data && path.NotEmpty()) {
    PixelsPtr loaded = Loaded(*this);
    return loaded ? loaded->ResizeAndAllowUpSampling(longSide, shortSide, quality) : PixelsPtr();
  }
  uint32_t tw, th;
  // A square counts as wide. Only the long side is compared, so a request that changes just the
  // short side gets an empty answer. Asked for 600 and 400, a 300 × 200 buffer becomes 600 × 400
  // and a 200 × 300 one becomes 400 × 600.
  if (width >= height) {
    if (longSide == width)
      return PixelsPtr();
    tw = longSide;
    th = shortSide;
  } else {
    if (longSide == height)
      return PixelsPtr();
    tw = shortSide;
    th = longSide;
  }
  return ResizeWithQuality(shared_from_this(), long(tw ? tw : 1), long(th ? th : 1), quality, true);
}

} // namespace Velmira
