//===- formats/pixels/ThumbPixels.cpp - The tile buffer decoders fill ------===//
//
// Kernels are called through their suite tables: step moves and block
// moves of the memory table, the float-to-byte step conversion of the
// conversion table and the matte kernels of the blend table (whose
// removal half needs the core's divide table, so InitBottlenecks must
// have run before a matte other than none is removed).
//
//===----------------------------------------------------------------------===//
#include "formats/pixels/ThumbPixels.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/convert/BNConvert.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/Resize.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

namespace Velmira {

namespace {

// Both steps are in bytes, so a tile may be planar (column step 1) or one channel of interleaved
// data. The reference kernel's type supplies the signature for the call through the table.
void StepMoveRect(const void* s, void* d, int32_t rows, int32_t cols, int32_t sr, int32_t dr, int32_t sc,
                  int32_t dc) {
  BNSlot<decltype(&RefBNStepMoveRect)>(BNMemory, kBNStepMoveRect)(s, d, rows, cols, sr, dr, sc, dc);
}
void BlockMove(const void* s, void* d, int32_t count) {
  BNSlot<decltype(&RefBNBlockMove)>(BNMemory, kBNBlockMove)(s, d, count);
}
void StepComp32to8(const void* s, void* d, int32_t rows, int32_t cols, int32_t sr, int32_t dr, int32_t sc,
                   int32_t dc) {
  BNSlot<decltype(&CStepComp32to8)>(BNConvert, kBNStepComp32to8)(s, d, rows, cols, sr, dr, sc, dc);
}
using MatteKernel = decltype(&CApplyWhiteMat);
// Removing and applying kernels are all called through the type of CApplyWhiteMat, so every slot
// passed here must hold a kernel of that signature.
MatteKernel Matte(int slot) { return BNSlot<MatteKernel>(BNBlend, slot); }

/// Sides in 64 bits, held to 0 .. INT32_MAX.
int32_t Side(int32_t from, int32_t to) { return int32_t(std::clamp<int64_t>(int64_t(to) - from, 0, INT32_MAX)); }
int32_t ThumbPixelsWidth(const Tarvo::CRectL& r) { return Side(r.left, r.right); }
int32_t ThumbPixelsHeight(const Tarvo::CRectL& r) { return Side(r.top, r.bottom); }

/// ((width × 8 + 31) >> 5) × 4 in 64 bits; the memory-full error when it
/// does not fit the signed 32-bit field.
int32_t RowBytesFor(int64_t width) {
  // Rows are padded to a multiple of four bytes: width 10 gives (80 + 31) >> 5 = 3, so 12 bytes. A
  // negative width counts as 0.
  const uint64_t row = ((uint64_t(std::max<int64_t>(width, 0)) * 8 + 31) >> 5) * 4;
  if (row > uint64_t(INT32_MAX))
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  return int32_t(row);
}

/// A new block of size bytes, cleared; the memory-full error above the cap.
boost::shared_ptr<Tarvo::CMemoryBlock> ClearedBlock(uint64_t size) {
  if (size > kMaxPixelsBytes)
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  boost::shared_ptr<Tarvo::CMemoryBlock> block(new Tarvo::CMemoryBlock((unsigned long)size));
  if (size)
    std::memset(block->Data(), 0, size);
  return block;
}

/// A planar one-channel Grayscale buffer of w × h over a new work block.
PixelsPtr WorkBuffer(int32_t w, int32_t h) {
  // Nothing is cleared here, unlike in ClearedBlock, so a caller must write all w samples of all h
  // rows before reading. The bytes that pad each row stay unset.
  const int32_t workRowBytes = RowBytesFor(w);
  const uint64_t size = uint64_t(workRowBytes) * uint64_t(h);
  if (size > kMaxPixelsBytes)
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  PixelsPtr work = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
  work->format = Pixels::kPlanar;
  work->channels = 1;
  work->height = uint32_t(h);
  work->width = uint32_t(w);
  work->rowBytes = uint32_t(workRowBytes);
  work->colorSpace = kGrayscale;
  work->SetPixelsAsMemoryBlock(boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock((unsigned long)size)),
                               true);
  return work;
}

/// Clips rect to bounds and advances data by the rows and columns cut off
/// at the top and left. False when nothing is left.
bool Clip(Tarvo::CRectL& rect, const Tarvo::CRectL& bounds, const uint8_t*& data, int32_t rowStep,
          int32_t columnStep) {
  const int32_t left = std::max(rect.left, bounds.left), top = std::max(rect.top, bounds.top);
  const int32_t right = std::min(rect.right, bounds.right), bottom = std::min(rect.bottom, bounds.bottom);
  if (right <= left || bottom <= top)
    return false;
  // This has to run before rect is replaced, since it measures from the old corner. A rect
  // starting at column 10 clipped to column 12 with a column step of 3 moves data on by 6 bytes.
  // When nothing is left, neither rect nor data has been changed.
  data += (int64_t(top) - rect.top) * rowStep + (int64_t(left) - rect.left) * columnStep;
  rect = {left, top, right, bottom};
  return true;
}

} // namespace

// --- Construction and geometry ------------------------------------------------------------

ThumbPixels::ThumbPixels(int32_t target, const Tarvo::CRectL& source, uint32_t channels_, int32_t colorSpace_,
                         EScalePixels scaleMode_)
    : sourceRect(source), channels(channels_), colorSpace(colorSpace_), scaleMode(scaleMode_) {
  // CalcScaling sets destRect, rowBytes and scale, and PrepareBuffer then allocates for that
  // destRect, so the order matters.
  CalcScaling(target, sourceRect);
  PrepareBuffer(destRect);
}

// With no source size known yet, destRect only carries the target side, which SetPixelInfo reads
// back as its width. No planes exist until then, and tiles handed over earlier are ignored.
ThumbPixels::ThumbPixels(int32_t target, EScalePixels scaleMode_)
    : destRect{0, 0, target, target}, rowBytes(RowBytesFor(target)), scaleMode(scaleMode_) {}

void ThumbPixels::SetPixelInfo(int32_t width, int32_t height, uint32_t channels_, int32_t colorSpace_) {
  const Tarvo::CRectL source{0, 0, width, height};
  // The copy shares the present planes, but PrepareBuffer gives it a new block instead of writing
  // to the shared one, so a throw on the way leaves this object as it was.
  ThumbPixels next(*this);
  next.channels = channels_;
  next.colorSpace = colorSpace_;
  next.sourceRect = source;
  next.CalcScaling(ThumbPixelsWidth(destRect), source);
  next.PrepareBuffer(next.destRect);
  // Nothing changes until every size checked out and the planes exist.
  *this = next;
}

void ThumbPixels::CalcScaling(int32_t target, const Tarvo::CRectL& source) {
  scale = 1.0;
  Tarvo::CRectL dest = source;
  const int64_t pixels = std::max<int64_t>(int64_t(source.right) - source.left, 0) *
                         std::max<int64_t>(int64_t(source.bottom) - source.top, 0);
  // A source at or below the pixel limit keeps scale 1.0 and its own rectangle, origin included; a
  // scaled destRect starts at 0, 0.
  if (scaleMode != kNeverScale && pixels > kScaleAbovePixels)
    scale = ScaleRectToDest(source, dest, target);
  // RowBytesFor can throw, so it runs before destRect and rowBytes are assigned and the two cannot
  // disagree.
  const int32_t row = RowBytesFor(int64_t(dest.right) - dest.left);
  destRect = dest;
  rowBytes = row;
}

float ThumbPixels::ScaleRectToDest(const Tarvo::CRectL& source, Tarvo::CRectL& dest, int32_t target) const {
  const auto W = float(uint32_t(int64_t(source.right) - source.left));
  const auto H = float(uint32_t(int64_t(source.bottom) - source.top));
  const auto t = float(target);
  // The smaller of the two ratios wins, which keeps the proportions and never enlarges. For target
  // 256, a source of 4096 × 2048 has ratios 0.0625 and 0.125, giving 256 × 128.
  float s = 1.0f;
  if (H > t)
    s = t / H;
  if (W > t)
    s = std::min(s, t / W);
  const auto side = [](float product) -> int32_t {
    // Written as a negation so that a NaN also gives 0. The bound below is needed because
    // converting a float too large for the integer type is undefined.
    if (!(product > 0.0f))
      return 0;
    // The unsigned conversion; the signed field holds what fits.
    const uint64_t u = product >= 4294967296.0f ? 4294967295u : uint64_t(product);
    return int32_t(std::min<uint64_t>(u, INT32_MAX));
  };
  dest = {0, 0, side(W * s), side(H * s)};
  return s;
}

void ThumbPixels::PrepareBuffer(const Tarvo::CRectL& dest) {
  const uint64_t plane = uint64_t(RowBytesFor(int64_t(dest.right) - dest.left)) *
                         uint64_t(std::max<int64_t>(int64_t(dest.bottom) - dest.top, 0));
  const uint64_t size = uint64_t(channels) * plane;
  // Dividing back detects a product that wrapped around in 64 bits; the test for zero channels
  // guards the division.
  if (channels != 0 && size / channels != plane)
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  // The planes are cleared, so areas that no tile reaches read as 0.
  planes = ClearedBlock(size);
  // An alpha plane of the previous geometry would not match the planes.
  alphaPlane.reset();
}

uint64_t ThumbPixels::PlaneBytes() const {
  return uint64_t(std::max(rowBytes, 0)) * uint64_t(std::max(ThumbPixelsHeight(destRect), 0));
}

uint8_t* ThumbPixels::Plane(ChannelIndex k) const {
  // Channel planes lie one after another, so channel 2 starts at twice PlaneBytes. The size test
  // covers all channels at once and yields null if the geometry has outgrown the block.
  if (!planes || k < 0 || uint32_t(k) >= channels || planes->Size() < PlaneBytes() * channels)
    return nullptr;
  return static_cast<uint8_t*>(planes->Data()) + uint64_t(k) * PlaneBytes();
}

// --- Tiles -------------------------------------------------------------------------------

bool ThumbPixels::ClipToSource(Tarvo::CRectL& rect, const uint8_t*& data, int32_t rowStep,
                               int32_t columnStep) const {
  if (!data || channels == 0 || !planes)
    return false;
  return Clip(rect, sourceRect, data, rowStep, columnStep);
}

Tarvo::CRectL ThumbPixels::ScaledRect(const Tarvo::CRectL& rect) const {
  // Relative to the image's origin, which destRect's {0, 0} stands for.
  const auto at = [](int32_t v, int32_t origin) { return double(int64_t(v) - origin); };
  Tarvo::CRectL scaled;
  // Edges are scaled, not widths, so tiles that share an edge still share it afterwards. At scale
  // 0.0625 columns 0 to 100 and 100 to 200 become 0 to 6 and 6 to 12.
  scaled.left = int32_t(std::clamp(at(rect.left, sourceRect.left) * scale, double(INT32_MIN), double(INT32_MAX)));
  scaled.top = int32_t(std::clamp(at(rect.top, sourceRect.top) * scale, double(INT32_MIN), double(INT32_MAX)));
  scaled.right = int32_t(std::clamp(at(rect.right, sourceRect.left) * scale, double(INT32_MIN), double(INT32_MAX)));
  scaled.bottom = int32_t(std::clamp(at(rect.bottom, sourceRect.top) * scale, double(INT32_MIN), double(INT32_MAX)));
  // A tile too small to cover a destination pixel still gets one: columns 16 to 20 at 0.0625 give
  // 1 to 1, widened to 1 to 2. The later clip to destRect drops whatever this pushes over the
  // edge.
  if (scaled.left == scaled.right)
    ++scaled.right;
  if (scaled.top == scaled.bottom)
    ++scaled.bottom;
  return scaled;
}

void ThumbPixels::SetChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data,
                                 int32_t rowStep, int32_t columnStep, bool) {
  if (!Plane(channel))
    return;
  Tarvo::CRectL r = rect;
  if (!ClipToSource(r, data, rowStep, columnStep))
    return;
  // The exact comparison works because an unscaled image has 1.0 assigned, not computed. In that
  // case source and destination coordinates are the same.
  if (scale == 1.0)
    DoSetChannelTile(channel, r, data, rowStep, columnStep);
  else
    SetScaledChannelTile(channel, r, data, rowStep, columnStep);
}

void ThumbPixels::DoSetChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data,
                                   int32_t rowStep, int32_t columnStep) {
  uint8_t* plane = Plane(channel);
  Tarvo::CRectL r = rect;
  // This second clip is against destRect. It also catches scaled tiles, whose rectangles come from
  // ScaledRect and were not clipped after it.
  if (!plane || !Clip(r, destRect, data, rowStep, columnStep))
    return;
  uint8_t* out = plane + uint64_t(r.top - destRect.top) * uint32_t(rowBytes) + uint32_t(r.left - destRect.left);
  StepMoveRect(data, out, ThumbPixelsHeight(r), ThumbPixelsWidth(r), rowStep, rowBytes, columnStep, 1);
}

void ThumbPixels::SetScaledChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data,
                                       int32_t rowStep, int32_t columnStep) {
  const int32_t w = ThumbPixelsWidth(rect), h = ThumbPixelsHeight(rect);
  // The tile is first gathered into a buffer with column step 1, because the resizer takes a
  // Pixels object rather than a pointer with steps.
  PixelsPtr work = WorkBuffer(w, h);
  StepMoveRect(data, work->Base(), h, w, rowStep, int32_t(work->rowBytes), columnStep, 1);
  const Tarvo::CRectL scaled = ScaledRect(rect);
  // As scale is at most 1 and both sides are at least 1, the scaled rectangle is never larger than
  // the tile. The other branch therefore means equal sizes and copies without resizing. If the
  // resize answers an empty pointer, the plane keeps what it held.
  if (ThumbPixelsWidth(scaled) < w || ThumbPixelsHeight(scaled) < h) {
    if (PixelsPtr small = ResizeThumbImage(work, ThumbPixelsWidth(scaled), ThumbPixelsHeight(scaled), 1, false))
      DoSetChannelTile(channel, scaled, small->Base(), int32_t(small->rowBytes), 1);
  } else {
    DoSetChannelTile(channel, scaled, work->Base(), int32_t(work->rowBytes), 1);
  }
}

void ThumbPixels::SetChannelTileFloat(ChannelIndex channel, const Tarvo::CRectL& rect, const float* data,
                                      int32_t rowStep, int32_t columnStep, bool) {
  uint8_t* plane = Plane(channel);
  if (!plane)
    return;
  Tarvo::CRectL r = rect;
  // The steps count bytes even for float data, so clipping has to advance a byte pointer; tightly
  // packed floats have a column step of 4.
  auto bytes = reinterpret_cast<const uint8_t*>(data);
  if (!ClipToSource(r, bytes, rowStep, columnStep))
    return;
  const int32_t w = ThumbPixelsWidth(r), h = ThumbPixelsHeight(r);
  if (scale == 1.0) {
    Tarvo::CRectL d = r;
    if (!Clip(d, destRect, bytes, rowStep, columnStep))
      return;
    uint8_t* out = plane + uint64_t(d.top - destRect.top) * uint32_t(rowBytes) + uint32_t(d.left - destRect.left);
    StepComp32to8(bytes, out, ThumbPixelsHeight(d), ThumbPixelsWidth(d), rowStep, rowBytes, columnStep, 1);
    return;
  }
  // Conversion to bytes comes before the resize, since the linear path works on 8-bit samples.
  // From there the tile takes the same way as a byte tile.
  PixelsPtr work = WorkBuffer(w, h);
  StepComp32to8(bytes, work->Base(), h, w, rowStep, int32_t(work->rowBytes), columnStep, 1);
  SetScaledChannelTile(channel, r, work->Base(), int32_t(work->rowBytes), 1);
}

void ThumbPixels::SetAlphaTile(const Tarvo::CRectL& rect, const uint8_t* data, int32_t rowStep,
                               int32_t columnStep) {
  Tarvo::CRectL r = rect;
  if (!ClipToSource(r, data, rowStep, columnStep))
    return;
  // The plane is made by the first alpha tile that overlaps the source, so an image without alpha
  // keeps an empty pointer and WhiteMatteTransparency leaves it alone. Areas no tile covers stay
  // at alpha 0.
  if (!alphaPlane)
    alphaPlane = ClearedBlock(PlaneBytes());
  if (alphaPlane->Size() < PlaneBytes())
    return;
  // A sample 0x8040 is stored as 40 80, so starting one byte later reads 0x80. The steps are
  // unchanged and still lead from one high byte to the next.
  if (bitsPerChannel == 16)
    data += 1; // the high byte of a little-endian sample
  auto* alpha = static_cast<uint8_t*>(alphaPlane->Data());
  const auto copy = [&](const Tarvo::CRectL& at, const uint8_t* from, int32_t fromRowStep, int32_t fromColumnStep) {
    Tarvo::CRectL d = at;
    if (!Clip(d, destRect, from, fromRowStep, fromColumnStep))
      return;
    uint8_t* out = alpha + uint64_t(d.top - destRect.top) * uint32_t(rowBytes) + uint32_t(d.left - destRect.left);
    StepMoveRect(from, out, ThumbPixelsHeight(d), ThumbPixelsWidth(d), fromRowStep, rowBytes, fromColumnStep, 1);
  };
  if (scale == 1.0) {
    copy(r, data, rowStep, columnStep);
    return;
  }
  const int32_t w = ThumbPixelsWidth(r), h = ThumbPixelsHeight(r);
  PixelsPtr work = WorkBuffer(w, h);
  StepMoveRect(data, work->Base(), h, w, rowStep, int32_t(work->rowBytes), columnStep, 1);
  // Rectangle and resize are the same as in SetScaledChannelTile, which keeps alpha aligned with
  // the colour planes pixel for pixel.
  const Tarvo::CRectL scaled = ScaledRect(r);
  if (ThumbPixelsWidth(scaled) < w || ThumbPixelsHeight(scaled) < h) {
    if (PixelsPtr small = ResizeThumbImage(work, ThumbPixelsWidth(scaled), ThumbPixelsHeight(scaled), 1, false))
      copy(scaled, small->Base(), int32_t(small->rowBytes), 1);
  } else {
    copy(scaled, work->Base(), int32_t(work->rowBytes), 1);
  }
}

void ThumbPixels::SetProfileData(const void* data, uint32_t size) {
  boost::shared_ptr<Tarvo::CMemoryBlock> block(new Tarvo::CMemoryBlock(size));
  // The block move takes a signed count; profiles above 2 GiB do not occur.
  if (size && data)
    BlockMove(data, block->Data(), int32_t(std::min<uint32_t>(size, INT32_MAX)));
  // Assigned only once the copy is complete; a size of 0 leaves an empty block here, not a null
  // pointer.
  profileData = block;
}

void ThumbPixels::SetXMPBuffer(const char* data, uint32_t size) {
  // Set before parsing, so it says that a packet was handed over, not that it could be parsed.
  hasXMP = true;
  xmp.ParseFromBuffer(data, size, 0);
}

// --- Matte ------------------------------------------------------------------------------

void ThumbPixels::WhiteMatteTransparency() {
  const uint64_t plane = PlaneBytes();
  // Nothing happens unless both the colour planes and an alpha plane of the current geometry
  // exist. Call this once, after the last tile: matte keeps its value, so a second call would
  // process the blended planes again.
  if (!planes || !alphaPlane || planes->Size() == 0 || alphaPlane->Size() == 0 || plane == 0 ||
      planes->Size() < plane * channels || alphaPlane->Size() < plane)
    return;
  const int32_t rows = ThumbPixelsHeight(destRect);
  const auto* alpha = static_cast<const uint8_t*>(alphaPlane->Data());
  for (uint32_t k = 0; k < channels; ++k) {
    // The target depends on the channel: CMYK uses the black kernels throughout, and channels 1
    // and 2 of Lab use gray because a and b are neutral at mid-scale, while Lab channel 0 uses
    // white.
    int16_t target = kMatteWhite;
    if (colorSpace == kCMYK)
      target = kMatteBlack;
    else if (colorSpace == kLab && (k == 1 || k == 2))
      target = kMatteGray;
    if (matte == target)
      continue;
    uint8_t* p = static_cast<uint8_t*>(planes->Data()) + uint64_t(k) * plane;
    // An existing matte has to be taken out before the new one is blended in, or both would show
    // at partly transparent pixels. Any other matte value means there is nothing to remove. Both
    // kernels work in place, and alpha shares the planes' rowBytes.
    if (matte == kMatteBlack || matte == kMatteGray || matte == kMatteWhite) {
      const int slot = matte == kMatteBlack ? kBNDeBlackMat : matte == kMatteGray ? kBNDeGrayMat : kBNDeWhiteMat;
      Matte(slot)(p, p, alpha, rows, rowBytes, rowBytes, rowBytes, rowBytes);
    }
    const int slot = target == kMatteBlack ? kBNApplyBlackMat : target == kMatteGray ? kBNApplyGrayMat
                                                                                       : kBNApplyWhiteMat;
    Matte(slot)(p, p, alpha, rows, rowBytes, rowBytes, rowBytes, rowBytes);
  }
}

} // namespace Velmira
