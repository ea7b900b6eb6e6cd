//===- formats/pixels/Pixels.cpp - The shared image buffer -----------------===//
#include "formats/pixels/Pixels.h"

#include <cstdlib>
#include <cstring>

#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

namespace Velmira {

namespace {

// Settles the channel count before any size is worked out: a positive count wins over the table
// and over hasAlpha. Otherwise RGB gives 3, or 4 with alpha, and CMYK with alpha gives 5.
int32_t DefaultChannels(int32_t colorSpace, bool hasAlpha, int32_t given) {
  static const int32_t kDefaults[11] = {1, 1, 1, 3, 4, 3, 3, 0, 2, 3, 3};
  if (given > 0)
    return given;
  // Must come before the table is indexed. kColorSpaceNone (-1) ends here with 0 channels, which
  // leaves a chunky row of 0 bytes and so no block.
  if (colorSpace < 0 || colorSpace > 10)
    return 0;
  if (colorSpace == kMultichannel)
    return given + (hasAlpha ? 1 : 0);
  return kDefaults[colorSpace] + (hasAlpha ? 1 : 0);
}

/// Row bytes and size of a geometry; throws the memory-full error when the
/// row does not fit 32 bits or the size is above the cap.
uint64_t CheckedLayout(uint32_t width, uint32_t height, int32_t channels, Pixels::Format format, uint32_t& rowBytes) {
  // A negative count becomes 0 here, since converting it straight to unsigned would give a huge
  // one.
  const uint64_t n = channels > 0 ? uint64_t(channels) : 0;
  // Any format but chunky is laid out as planar. Five chunky RGB pixels take 15 bytes and are
  // padded to a row of 16.
  const uint64_t row = format == Pixels::kChunky ? Pixels::ChunkyRowBytes(width, n) : Pixels::PlanarRowBytes(width);
  const uint64_t size = format == Pixels::kChunky ? row * height : row * height * n;
  // The row needs its own test because a height of 0 makes size 0 however long the row is. Both
  // tests come before the narrowing to 32 bits below.
  if (row > UINT32_MAX || size > kMaxPixelsBytes)
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  rowBytes = uint32_t(row);
  return size;
}

} // namespace

// --- PixelData ------------------------------------------------------------------------

PixelData::~PixelData() {
  block.reset();
  if (!buffer)
    return;
  // Each kind goes back to the allocator it came from. A lent buffer matches neither branch and
  // stays with its owner.
  if (kind == kMalloc)
    std::free(buffer);
  else if (kind == kPlugin)
    qz::FreeBlockOnAnyThread(buffer);
}

// A kBlock record answers from its block alone and ignores buffer; the other kinds use buffer.
uint8_t* PixelData::Base() const {
  if (kind == kBlock)
    return block ? static_cast<uint8_t*>(block->Data()) : nullptr;
  return buffer;
}

// --- Pixels ----------------------------------------------------------------------------

Pixels::Pixels(uint32_t width_, uint32_t height_, bool hasAlpha, int32_t colorSpace_, Format format_,
               bool colorManaged_, int32_t channels_, bool allocate)
    : format(format_), height(height_), width(width_), colorSpace(colorSpace_), colorManaged(colorManaged_) {
  channels = DefaultChannels(colorSpace_, hasAlpha, channels_);
  // Fills in the rowBytes member as well, and throws before anything is allocated.
  const uint64_t size = CheckedLayout(width, height, channels, format, rowBytes);
  if (allocate && size != 0 && channels > 0) {
    auto block = boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(size));
    SetPixelsAsMemoryBlock(block, true);
  }
}

Pixels::Pixels(const Pixels& source)
    : boost::enable_shared_from_this<Pixels>(), format(source.format), channels(source.channels),
      height(source.height), width(source.width), rowBytes(source.rowBytes), colorSpace(source.colorSpace),
      colorManaged(source.colorManaged), profile(source.profile), error(source.error) {
  // A file-backed source stops here. Its path is not copied, so the copy has neither samples nor a
  // file, and Make turns that into an empty pointer.
  if (!source.data)
    return;
  uint64_t size;
  if (source.data->kind == PixelData::kBlock) {
    // The block's own size is used, not the geometry's, because attaching a block never compares
    // the two.
    size = source.data->block ? source.data->block->Size() : 0;
  } else {
    // These kinds record no length, so the geometry is the only measure of how much to copy.
    const uint64_t n = channels > 0 ? uint64_t(channels) : 0;
    size = format == kChunky ? uint64_t(rowBytes) * height : uint64_t(rowBytes) * height * n;
  }
  if (size > kMaxPixelsBytes)
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  auto block = boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(size));
  // With a size of 0 the source may have no base address at all, and memcpy must not be given
  // null.
  if (size)
    std::memcpy(block->Data(), source.data->Base(), size);
  SetPixelsAsMemoryBlock(block, true);
}

// Only records the path; the file is not opened until the samples are asked for. Unlike the deep
// copy, it starts with error 0 instead of the source's code.
Pixels::Pixels(const Pixels& source, const Tarvo::CString& path_)
    : boost::enable_shared_from_this<Pixels>(), format(source.format), channels(source.channels),
      height(source.height), width(source.width), rowBytes(source.rowBytes), colorSpace(source.colorSpace),
      colorManaged(source.colorManaged), profile(source.profile), error(0), path(path_) {}

Pixels::~Pixels() {
  data.reset();
  path.Clear();
  profile = ColorProfile();
}

PixelsPtr Pixels::Make(uint32_t width, uint32_t height, bool hasAlpha, int32_t colorSpace, Format format,
                       bool colorManaged, int32_t channels, bool allocate) {
  return PixelsPtr(new Pixels(width, height, hasAlpha, colorSpace, format, colorManaged, channels, allocate));
}

PixelsPtr Pixels::Make(const PixelsPtr& source) {
  if (!source)
    return PixelsPtr();
  PixelsPtr copy(new Pixels(*source));
  if (!copy->data)
    return PixelsPtr();
  return copy;
}

PixelsPtr Pixels::Make(const PixelsPtr& source, const Tarvo::CString& path) {
  if (!source)
    return PixelsPtr();
  return PixelsPtr(new Pixels(*source, path));
}

// Has no geometry, samples or path, so callers must test error before using it. PixelsCache
// charges such a buffer 0 bytes.
PixelsPtr Pixels::MakeErrorPixels(PixelsError error) {
  PixelsPtr p(new Pixels);
  p->error = error;
  return p;
}

void Pixels::SetPixelsAsMemoryBlock(const boost::shared_ptr<Tarvo::CMemoryBlock>& block, bool) {
  // A fresh record is made instead of changing the old one, so anyone still holding the old record
  // keeps its samples.
  auto record = boost::shared_ptr<PixelData>(new PixelData);
  record->kind = PixelData::kBlock;
  record->block = block;
  data = record;
  // Keeps the rule that path and data are never both set.
  path.Clear();
}

// The new shared pointer deletes the block with its last reference, so the block must come from
// new and have no other owner.
void Pixels::SetPixelsAsMemoryBlock(Tarvo::CMemoryBlock* block) {
  SetPixelsAsMemoryBlock(boost::shared_ptr<Tarvo::CMemoryBlock>(block), true);
}

// Padding counts. At 10 × 5 with three channels, chunky gives 32 × 5 = 160 bytes and planar 12 × 5
// × 3 = 180.
uint64_t Pixels::ByteCount() const {
  const uint64_t n = channels > 0 ? uint64_t(channels) : 0;
  return format == kChunky ? uint64_t(rowBytes) * height : uint64_t(rowBytes) * height * n;
}

PixelsPtr Pixels::CreateInMemoryPixels(bool, int32_t* errorOut) const {
  // Zero sides select the full-size decode.
  return CreateInMemoryPixelsToDraw(0, 0, errorOut);
}

PixelsPtr Pixels::CreateInMemoryPixelsToDraw(uint32_t longSide, uint32_t shortSide, int32_t* errorOut) const {
  if (path.IsEmpty())
    return PixelsPtr();
  try {
    Tarvo::CFile file(path);
    Tarvo::CFileContainer container(file, Tarvo::kFileRead, Tarvo::kDataFork, 0);
    // Both sides must be above 0 for the reduced decode; a single 0 falls back to full size.
    PixelsPtr decoded = longSide > 0 && shortSide > 0 ? FromJPEGStreamToDraw(&container, longSide, shortSide)
                                                      : FromJPEGStream(&container, 0, false);
    if (!decoded) {
      if (errorOut)
        *errorOut = -108;
      return PixelsPtr();
    }
    if (errorOut)
      *errorOut = 0;
    // The decode was told to skip metadata, so the flag is carried over from this buffer.
    decoded->colorManaged = colorManaged;
    return decoded;
  } catch (...) {
    // Whatever was thrown ends as -43, running out of memory during the decode included, so
    // callers cannot tell the causes apart.
    if (errorOut)
      *errorOut = -43;
    return PixelsPtr();
  }
}

} // namespace Velmira
