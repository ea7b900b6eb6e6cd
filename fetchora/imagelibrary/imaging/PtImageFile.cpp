// PtImageFile.cpp - the image-file services and their free operations (fit, resample, pixmaps, profiles).
#include "fetchora/imagelibrary/imaging/PtImageFile.h"

#include "fetchora/dct/DCTBudget.h"
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/imagelibrary/imaging/PtPixelStream.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"
#include "fetchora/imagelibrary/pixels/PtResize.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shellbase/PtImagingStatics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQStream.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <memory>
#include <vector>

using ZIB_T_NMT::CYCX;

namespace ImageLibrary {

// Turns image files, embedded thumbnails and JPEG data into 24-bit pixmaps, writes pictures out as
// JPEG, and copies a photo's metadata into plain values. A decoded thumbnail that already fits is
// handed back as it is; otherwise it becomes a planar buffer, is resampled and interleaved, goes
// through the colour conversion to the monitor, and is packed into bottom-up rows with blue first.
// Colour conversions run under colorEngineLock, which getProfile takes by itself. Small decoded
// pictures can share memory blocks that belong to the decoding thread.
PtMutex& pluginReadLock()
{
  return gImagingLocks[0];
}

PtMutex& colorEngineLock()
{
  // A different mutex from the plug-in read lock, so a plug-in read and a colour conversion do not
  // hold each other up.
  return gImagingLocks[1];
}

} // namespace ImageLibrary

namespace {

// Decoded pictures larger than this many bytes are not made.
constexpr int64_t kMaxPixmapBytes = int64_t(1) << 30;

// The engine's calibrated-CMYK description: the press the built-in CMYK
// profile characterises (it is not read: the profile is fixed).
const YCXCalCMYK kCalCMYK{};

QString ImageFileLocalised(const char* key)
{
  return PtZString::getZString(QString::fromLatin1(key));
}

// The monitor's profile from the colour manager, or an empty one.
PtColorProfile MonitorProfile()
{
  // The copy takes its own reference before the manager is released, so the profile outlives even
  // a manager that goes at that point. After an exception the result is empty, which ConvertRows
  // refuses.
  PtColorProfile monitor;
  try {
    if (PtColorMgr* manager = PtColorMgr::getInstance()) {
      monitor = manager->getMainMonitorProfile();
      PtColorMgr::releaseInstance();
    }
  } catch (const PtExColor&) {
  } catch (const KVVException&) {
  }
  return monitor;
}

// Converts rows of interleaved pixels in place from one profile to another;
// false when the engine cannot (the pixels stay as they are).
bool ConvertRows(const PtColorProfile& from, const PtColorProfile& to, uint8_t* rows, int64_t rowBytes,
                 int32_t width, int32_t height, uint32_t inPacking, uint32_t outPacking, uint8_t* outRows = nullptr,
                 int64_t outRowBytes = 0)
{
  if (from.isEmpty() || to.isEmpty())
    return false;
  try {
    // These owners release both transforms on every way out, an exception or a failed row
    // included. t and o are bare handles and are good only while the owners live.
    PtColorTransform plain, optimized;
    YCXTransform t = nullptr, o = nullptr;
    if (CYCX::MakeColorTransform(&t, from.get(), to.get(), 0, nullptr) != 0)
      return false;
    plain.assignOwnership(t);
    if (CYCX::OptimizeTransform(&o, t, nullptr) != 0)
      return false;
    optimized.assignOwnership(o);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* in = rows + y * rowBytes;
      // In place, both packings must take the same bytes per pixel, as "prgb" to "prgb" does. CMYK
      // to RGB goes from four bytes to three and is given separate output rows.
      uint8_t* out = outRows ? outRows + y * outRowBytes : in;
      if (CYCX::ApplyTransform(o, in, out, width, inPacking, outPacking, nullptr) != 0)
        return false;
    }
    return true;
  } catch (const KVVException&) {
    return false;
  }
}

// Converts rows of sRGB pixels in place to the monitor's profile with the
// colour manager's own sRGB-to-monitor transform, made once for the pair:
// making a transform costs far more than applying it to a thumbnail. Called
// with the colour-engine lock held; false without a manager.
bool ConvertSrgbRowsToMonitor(uint8_t* rows, int64_t rowBytes, int32_t width, int32_t height)
{
  bool ok = false;
  try {
    // While start-up's reference is held, this pair only raises and lowers the count. Without that
    // reference the manager would be built and torn down at every call.
    if (PtColorMgr* manager = PtColorMgr::getInstance()) {
      if (manager->transformIsIdentity()) {
        ok = true; // the monitor's profile is sRGB's: every pixel stays
      } else if (YCXTransform transform = manager->getTransform()) {
        ok = true;
        // The first row that the engine refuses ends the loop with ok false.
        for (int32_t y = 0; ok && y < height; ++y) {
          uint8_t* row = rows + y * rowBytes;
          ok = CYCX::ApplyTransform(transform, row, row, width, YCXCode("prgb"), YCXCode("prgb"), nullptr) == 0;
        }
      }
      PtColorMgr::releaseInstance();
    }
  } catch (const PtExColor&) {
  } catch (const KVVException&) {
  }
  return ok;
}

QString Lower(const char* text)
{
  return QString::fromUtf8(text).toLower();
}

// An extension list of the plug-in library: (entry)(null) gives the size,
// (entry)(zeroed buffer of that size) the list.
template <typename Call>
QString ExtensionList(Call call)
{
  const int32_t size = call(nullptr);
  // A size of zero, a negative one or one above 1 MiB is taken as no list.
  if (size <= 0 || size > (1 << 20))
    return QStringLiteral("");
  // The extra zero byte keeps the text terminated even when the library fills the whole size it
  // asked for.
  std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
  call(buffer.data());
  return Lower(buffer.data());
}

bool PluginLibraryPresent()
{
  // One entry is enough to count the library as present, so callers still have to check for the
  // entry they need.
  for (const char* name : {"VQPlugin_VQADInit", "VQPlugin_VQADFindReader", "VQPlugin_VQADGetExtns"})
    if (VQPluginSupport::entry(name))
      return true;
  return false;
}

} // namespace

//===-- Free operations ---------------------------------------------------------------===//

void computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width, int& height)
{
  // A box without either side asks for the source's own size.
  if (boxWidth <= 0 && boxHeight <= 0) {
    width = sourceWidth;
    height = sourceHeight;
    return;
  }
  // With an unusable source or only one box side there is no ratio to keep. The box itself is the
  // answer, with 1 as the least side: a 200 x 0 box gives 200 x 1.
  if (sourceWidth <= 0 || sourceHeight <= 0 || boxHeight <= 0 || boxWidth <= 0) {
    width = std::max(boxWidth, 1);
    height = std::max(boxHeight, 1);
    return;
  }
  // The side that meets the box first is set to it and the other follows, rounded down. 3000 x
  // 2000 in 160 x 160 is wider than the box, so the width is 160 and the height 2000 * 160 / 3000
  // = 106. Smaller sources grow: 80 x 60 gives 160 x 120. The product is taken in 64 bits so that
  // large sides do not overflow, and a very flat picture keeps at least one row: 5000 x 10 gives
  // 160 x 1, not 160 x 0.
  if (double(sourceWidth) / sourceHeight > double(boxWidth) / boxHeight) {
    width = boxWidth;
    height = std::max(1, static_cast<int>(int64_t(sourceHeight) * boxWidth / sourceWidth));
  } else {
    width = std::max(1, static_cast<int>(int64_t(sourceWidth) * boxHeight / sourceHeight));
    height = boxHeight;
  }
}

bool resamplePixelBuffer(const PtPixelBuffer& source, int width, int height, bool keepPlanar,
                         PtPixelBuffer& destination)
{
  // Only planar sources are taken. The destination is assigned on success alone, so after false it
  // still holds what the caller had.
  if (source.isEmpty() || !source.isPlanar())
    return false;
  int w = 0, h = 0;
  computeNewDimensions(source.width(), source.height(), width, height, w, h);
  // One side must match exactly while the other may fall short, which happens when rounding down
  // hides a scale. 1 x 100 in a 160 x 150 box is fitted as 1 x 150, yet counts as the same size
  // and stays unscaled. FitsAsDecoded repeats this test, and the two must agree.
  const bool same = (source.width() == w && source.height() <= h) || (source.height() == h && source.width() <= w);
  PtPixelBuffer planar;
  if (same) {
    planar = source;
  } else {
    planar.initPlanar(source.colorSpace(), w, h, source.channels(), source.bitsPerChannel());
    if (planar.isEmpty())
      return false;
    // The width alone chooses the filter, because the fit scales both sides in the same direction.
    ResamplePixelBuffer(source, planar, source.width() < w ? kResizeGrow : kResizeShrink);
  }
  if (keepPlanar) {
    destination = planar;
    return true;
  }
  // The chunky form exists here only for four channels of eight bits. A caller that keeps the
  // planar form gets other channel counts and depths too.
  if (planar.channels() != 4 || planar.bitsPerChannel() != 8)
    return false;
  PtPixelBuffer chunky;
  chunky.initChunky(planar.colorSpace(), planar.width(), planar.height(), 4, 8);
  if (chunky.isEmpty())
    return false;
  Interleave4to4PixelBuffer(planar, chunky);
  destination = chunky;
  return true;
}

bool fillPixmapFromPixelBuffer(const PtPixelBuffer& buffer, PtPixmap& pixmap)
{
  // Takes the chunky form that resamplePixelBuffer gives with keepPlanar false; planar buffers are
  // refused.
  if (buffer.isEmpty() || buffer.isPlanar() || buffer.channels() != 4 || buffer.bitsPerChannel() != 8)
    return false;
  const int w = buffer.width(), h = buffer.height();
  // The size is worked out in 64 bits before anything is allocated. 20000 x 20000 needs at least
  // 60000 * 20000 = 1.2 billion bytes, which is over the limit.
  if (w <= 0 || h <= 0 || int64_t(PtPixmap::strideFor(w, 24)) * h > kMaxPixmapBytes)
    return false;
  PtPixmap out(w, h, 24);
  if (out.isNull())
    return false;
  for (int i = 0; i < h; ++i) {
    // The buffer runs from the top and the pixmap from the bottom: with three rows, pixmap row 0
    // takes buffer row 2. Byte 0 of each source pixel is skipped, and bytes 1 to 3 (red, green,
    // blue) are stored in reverse.
    const uint8_t* src = buffer.getRowPtr(h - 1 - i);
    uint8_t* dst = out.getRowPtr(i);
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = src[4 * x + 3];
      dst[3 * x + 1] = src[4 * x + 2];
      dst[3 * x + 2] = src[4 * x + 1];
    }
  }
  pixmap = out;
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Five pixels at a time: each 16-byte load holds them and one byte more,
// which the next store writes again; the last pixels go one by one so that
// nothing is read or written past either row.
__attribute__((target("ssse3"))) static int RgbToBgrSsse3(const uint8_t* src, uint8_t* dst, int width)
{
  // Swaps the first and third byte of each of the five pixels; byte 15, the start of a sixth,
  // stays where it is.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int x = 0;
  // A load at pixel x reaches byte 3x + 16, so six pixels must remain, not five. With width 12,
  // steps run at x = 0 and 5, then 10 is returned and the caller does the last two pixels.
  for (; x + 6 <= width; x += 5)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x)), order));
  return x;
}
#endif

// One row of RGB samples as BGR, as a 24-bit pixmap keeps them.
static void RgbToBgr(const uint8_t* src, uint8_t* dst, int width)
{
  int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  // The processor is asked once and the answer is kept for later rows.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3)
    x = RgbToBgrSsse3(src, dst, width);
#endif
  // Finishes what the fast path left, or does the whole row when that path did not run.
  for (; x < width; ++x) {
    dst[3 * x] = src[3 * x + 2];
    dst[3 * x + 1] = src[3 * x + 1];
    dst[3 * x + 2] = src[3 * x];
  }
}

bool resamplePixelBufferToPixmap(const PtPixelBuffer& buffer, const PtColorProfile* profile, int width, int height,
                                 PtPixmap& pixmap)
{
  PtPixelBuffer chunky;
  if (!resamplePixelBuffer(buffer, width, height, false, chunky))
    return false;
  {
    // Only the colour conversion needs the lock. Resampling before it and packing after it can run
    // in several threads at once.
    PtMutexLocker lock(ImageLibrary::colorEngineLock());
    // Without a profile the pixels are taken as sRGB. MonitorProfile has to be called inside the
    // lock because it changes the manager's count. The conversion results are not tested: when no
    // conversion can be made, the picture is still shown, in its unconverted colours.
    if (profile && !profile->isEmpty())
      ConvertRows(*profile, MonitorProfile(), chunky.getRowPtr(0), chunky.rowBytes(), chunky.width(), chunky.height(),
                  YCXCode("prgb"), YCXCode("prgb"));
    else
      ConvertSrgbRowsToMonitor(chunky.getRowPtr(0), chunky.rowBytes(), chunky.width(), chunky.height());
  }
  return fillPixmapFromPixelBuffer(chunky, pixmap);
}

bool getProfile(_t_MetadataPool* record, int32_t model, PtColorProfile& profile, bool& embedded)
{
  // Cleared first, so that embedded is true only when the file's own profile was used.
  embedded = false;
  PtMutexLocker lock(ImageLibrary::colorEngineLock());
  try {
    uint8_t* bytes = nullptr;
    int32_t length = 0, owned = 0;
    YCXProfile made = nullptr;
    if (record && MDGetICCProfileEx(record, &bytes, &length, &owned) == 0 && bytes && length > 0) {
      // The engine reads the bytes here, so they can be freed only after this call. The owned flag
      // says whether freeing them falls to this method.
      const YCXError e = CYCX::MakeBufferProfile(&made, bytes, static_cast<uint32_t>(length));
      if (owned)
        MDBasicFree(bytes);
      // An embedded profile that the engine refuses is not a failure: the code goes on to the
      // built-in profile for the model.
      if (e == 0) {
        profile.assignOwnership(made);
        embedded = true;
        return true;
      }
    }
    YCXError e;
    // Only models 2 and 4 have a profile of their own; any other number gets sRGB.
    if (model == 2)
      e = CYCX::MakeCalCMYK(&made, &kCalCMYK);
    else if (model == 4)
      e = CYCX::ProfileFromCode(&made, YCXCode("LD50"));
    else
      e = CYCX::ProfileFromCode(&made, YCXCode("sRGB"));
    if (e != 0)
      return false;
    // Reached only with a profile made, so a failed call leaves the caller's profile as it was.
    profile.assignOwnership(made);
    return true;
  } catch (const KVVException&) {
    return false;
  }
}

//===-- PtImageFile --------------------------------------------------------------------===//

void PtImageFile::computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width,
                                       int& height)
{
  ::computeNewDimensions(sourceWidth, sourceHeight, boxWidth, boxHeight, width, height);
}

bool PtImageFile::pixelBufferFromPixmap(const PtPixmap& pixmap, PtPixelBuffer& buffer)
{
  // The reverse of fillPixmapFromPixelBuffer, but with a planar result, because that is the form
  // resamplePixelBuffer takes.
  if (pixmap.isNull() || pixmap.getBitsPerPixel() != 24)
    return false;
  const int w = pixmap.width(), h = pixmap.height();
  PtPixelBuffer out;
  out.initPlanar(PtPixelBuffer::kColorSpaceRGB, w, h, 4, 8);
  if (out.isEmpty())
    return false;
  for (int y = 0; y < h; ++y) {
    // Turns the bottom-up pixmap rows round, so that row 0 of the buffer is the top of the
    // picture.
    const uint8_t* bgr = pixmap.getRowPtr(h - 1 - y);
    uint8_t* planes[4];
    for (int c = 0; c < 4; ++c)
      planes[c] = out.getChannelPtr(c) + int64_t(y) * out.rowBytes();
    for (int x = 0; x < w; ++x) {
      // The first plane is filled with 255 and the colours sit in planes 1 to 3 as red, green and
      // blue. fillPixmapFromPixelBuffer counts on this order when it skips byte 0.
      planes[0][x] = 255;
      planes[1][x] = bgr[3 * x + 2];
      planes[2][x] = bgr[3 * x + 1];
      planes[3][x] = bgr[3 * x];
    }
  }
  buffer = out;
  return true;
}

bool PtImageFile::pixmapFromPixelBuffer(const PtPixelBuffer& buffer, int width, int height, PtPixmap& pixmap)
{
  if (buffer.isEmpty() || buffer.width() <= 0 || buffer.height() <= 0)
    return false;
  // An exception, such as one from a failed allocation, becomes a plain false for the caller.
  try {
    return resamplePixelBufferToPixmap(buffer, nullptr, width, height, pixmap);
  } catch (...) {
    return false;
  }
}

namespace {

// A thread's first block holds a few pictures, each next one twice as many,
// up to the largest.
constexpr size_t kFirstPixelBlock = 256 * 1024;
// 4 MiB, so a thread's blocks grow as 256 KiB, 512 KiB, 1 MiB, 2 MiB and then stay at 4 MiB.
constexpr size_t kLargestPixelBlock = size_t(4) << 20;

// Unmaps its memory when it is destroyed. It is held through shared_ptr alone, because two copies
// would unmap the same range twice.
struct PixelBlock {
  void* base = nullptr;
  size_t size = 0;
  ~PixelBlock()
  {
    if (base)
      ::munmap(base, size);
  }
};

// A block with its memory there: the system backs it in one call, not at a
// fault for each page. Null when there is none.
std::shared_ptr<PixelBlock> NewPixelBlock(size_t size)
{
  std::shared_ptr<PixelBlock> block = std::make_shared<PixelBlock>();
  void* got = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // MAP_FAILED is not a null pointer, so it must not reach base, where the destructor would try to
  // unmap it.
  if (got == MAP_FAILED)
    return nullptr;
  block->base = got;
  block->size = size;
  return block;
}

// Where a thread's next small picture goes: used is the offset of the first free byte in current
// and does not pass its size, and next is the size of the block to fetch after it.
struct PixelBlocks {
  bool on = false;
  std::shared_ptr<PixelBlock> current;
  size_t used = 0;
  size_t next = kFirstPixelBlock;
};
// One per thread, so it needs no lock, and switching blocks on affects only the calling thread.
thread_local PixelBlocks tPixelBlocks;

// A 24-bit picture, in the thread's block when it takes its pictures from
// blocks and this one is small.
void InitPicture(PtPixmap& picture, int width, int height)
{
  PixelBlocks& blocks = tPixelBlocks;
  const size_t bytes = size_t(PtPixmap::strideFor(width, 24)) * size_t(height);
  // Anything accepted here fits even the smallest block, since 256 KiB is itself a multiple of 64
  // and does not grow in the rounding below.
  if (blocks.on && bytes <= kFirstPixelBlock) {
    // Rounded up to a multiple of 64, so that pictures start on 64-byte boundaries: 160 x 107 with
    // rows of 480 bytes is 51360 bytes and takes 51392.
    const size_t taken = (bytes + 63) & ~size_t(63);
    // What is left of a full block is not used again. The thread only drops its own reference to
    // it, and the block is unmapped when the last holder lets go.
    if (!blocks.current || blocks.used + taken > blocks.current->size) {
      blocks.current = NewPixelBlock(blocks.next);
      blocks.used = 0;
      blocks.next = std::min(blocks.next * 2, kLargestPixelBlock);
    }
    if (blocks.current) {
      // The shared block goes along with the address, so that the picture's memory has an owner
      // apart from this thread's state.
      picture.initIn(width, height, 24, static_cast<unsigned char*>(blocks.current->base) + blocks.used,
                     blocks.current);
      if (!picture.isNull()) {
        blocks.used += taken;
        return;
      }
    }
  }
  // The ordinary way, for large pictures, with blocks switched off, and when no block could be
  // had.
  picture.init(width, height, 24);
}

} // namespace

void PtImageFile::setPicturesInBlocks(bool on)
{
  tPixelBlocks.on = on;
  // Gives up the thread's own reference and goes back to the small first size, so that a thread
  // which has finished does not hold on to a large block.
  if (!on) {
    tPixelBlocks.current.reset();
    tPixelBlocks.used = 0;
    tPixelBlocks.next = kFirstPixelBlock;
  }
}

bool PtImageFile::loadJPEGFromBuffer(const PtSmartPointer<XqvBuffer>& buffer, PtPixmap& pixmap)
{
  if (!buffer || buffer->count() <= 0)
    return false;
  // The budget test looks at the data before any decoder is opened, and applies only to data that
  // looks like a JPEG. Other formats go straight on to the format check.
  if (DCTLooksLikeJpeg(buffer->bytes(), size_t(buffer->count())) &&
      DCTCheckBudget(buffer->bytes(), size_t(buffer->count())) != DCTVerdict::kFits)
    return false;
  _t_ZQStmRec* source = CharVecZQStmOpen(const_cast<uint8_t*>(buffer->bytes()), buffer->count(), true);
  if (!source)
    return false;
  ImageInfoRec_t info{};
  GetImageFileFormat(source, "", &info);
  // A JPEG's colour rows come blue first, as the pixmap keeps them.
  const bool blueFirst = info.format == kPixFormatJPEG;
  _t_ZQStmRec* pixels = blueFirst ? OpenJPEGPixelRdStm(source, &info, 8, true) : OpenPixelRdStm(source, &info, 8);
  // From here a failure only clears ok. The code still runs down to the end, where the streams are
  // closed.
  bool ok = pixels != nullptr;
  const int w = info.width, h = info.height, channels = info.channels;
  // Checked before the pixmap is made: the sides must be positive, the channels grey, RGB or CMYK,
  // and the size within the limit.
  ok = ok && w > 0 && h > 0 && (channels == 1 || channels == 3 || channels == 4) &&
       int64_t(PtPixmap::strideFor(w, 24)) * h <= kMaxPixmapBytes;
  PtPixmap out;
  if (ok) {
    InitPicture(out, w, h);
    ok = !out.isNull();
  }
  if (ok && channels == 3 && blueFirst) {
    // Each row straight into its place in the pixmap's bottom-up rows.
    const size_t want = size_t(w) * 3;
    for (int y = 0; ok && y < h; ++y)
      ok = PixelStreamRead(out.getRowPtr(h - 1 - y), 1, want, pixels) == want && !(pixels->flags & kZQStmError);
  } else if (ok) {
    constexpr int kChunkRows = 128;
    // A small picture's rows are kept by the thread for its next ones: a
    // card's thumbnails are thousands of small decodes, each of which would
    // otherwise fetch and clear fresh pages. A large picture's are its own.
    constexpr size_t kKeptBytes = 256 * 1024;
    thread_local std::vector<uint8_t> keptChunk, keptRgb;
    std::vector<uint8_t> ownChunk, ownRgb;
    // The test works out to a width of 512 at most: 512 * 4 * 128 is exactly 256 KiB, while 513
    // gets buffers that go with this call.
    const bool keep = size_t(w) * 4 * kChunkRows <= kKeptBytes;
    std::vector<uint8_t>& chunk = keep ? keptChunk : ownChunk;
    std::vector<uint8_t>& rgb = keep ? keptRgb : ownRgb;
    // Sized for a full chunk even when the picture has fewer rows. On a kept buffer, resizing to a
    // size it has already had needs no new memory.
    chunk.resize(size_t(w) * channels * kChunkRows);
    if (channels != 3)
      rgb.resize(size_t(w) * 3 * kChunkRows);
    // CMYK converts as the pixel loader does: the calibrated CMYK to sRGB.
    PtColorProfile cmyk, srgb;
    if (channels == 4) {
      bool embedded = false; // getProfile takes the colour-engine lock itself
      // The results need no test: a profile that could not be made stays empty, ConvertRows
      // refuses it, and the inks are multiplied out instead.
      getProfile(nullptr, 2, cmyk, embedded);
      getProfile(nullptr, 0, srgb, embedded);
    }
    // Reads from the top in chunks of 128 rows: 300 rows come as 128, 128 and 44. In the second
    // chunk, row 0 is picture row 128 and goes to pixmap row 300 - 1 - 128 = 171.
    for (int top = 0; ok && top < h; top += kChunkRows) {
      const int rows = std::min(kChunkRows, h - top);
      const size_t want = size_t(w) * channels * rows;
      // A short read and the stream's error flag both count as failure, since either means that
      // the rows cannot be relied on.
      if (PixelStreamRead(chunk.data(), 1, want, pixels) != want || (pixels->flags & kZQStmError)) {
        ok = false;
        break;
      }
      const size_t count = size_t(w) * rows;
      if (channels == 3) {
        // Straight into the pixmap's bottom-up BGR rows.
        for (int r = 0; r < rows; ++r)
          RgbToBgr(chunk.data() + size_t(r) * w * 3, out.getRowPtr(h - 1 - (top + r)), w);
        continue;
      } else if (channels == 1) {
        // The grey value becomes red, green and blue alike.
        for (size_t i = 0; i < count; ++i)
          rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = chunk[i];
      } else {
        bool converted = false;
        {
          // Held for one chunk at a time, so that other threads can use the colour engine between
          // chunks.
          PtMutexLocker lock(ImageLibrary::colorEngineLock());
          converted = ConvertRows(cmyk, srgb, chunk.data(), int64_t(w) * 4, w, rows, YCXCode("cmyk"),
                                  YCXCode("rgb "), rgb.data(), int64_t(w) * 3);
        }
        // With inverted inks 255 means no ink. An ink of 200 with black at 128 gives 200 * 128 /
        // 255 = 100; all four at 255 give white, and black at 0 gives black whatever the others
        // hold.
        if (!converted) {
          // No engine: inverted inks multiplied out.
          for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
              rgb[3 * i + c] = static_cast<uint8_t>(chunk[4 * i + c] * chunk[4 * i + 3] / 255);
        }
      }
      for (int r = 0; r < rows; ++r) {
        // Grey and CMYK rows meet here as RGB and are stored bottom-up with blue first, like the
        // rows of the other paths.
        uint8_t* dst = out.getRowPtr(h - 1 - (top + r));
        const uint8_t* src = rgb.data() + size_t(r) * w * 3;
        for (int x = 0; x < w; ++x) {
          dst[3 * x] = src[3 * x + 2];
          dst[3 * x + 1] = src[3 * x + 1];
          dst[3 * x + 2] = src[3 * x];
        }
      }
    }
  }
  // The pixel stream reads from the source, so it is closed first. A failed close spoils the
  // result.
  if (pixels && ClosePixelStream(pixels) != 0)
    ok = false;
  // The guard swallows an error raised while the source closes, so it does not change the result.
  ZQGuard([&] { source->procs->fClose(source); }, [](int32_t, const char*) {});
  // The caller's pixmap is replaced only by a complete picture.
  if (ok)
    pixmap = out;
  return ok;
}

bool PtImageFile::savePixelsToStmAsJpeg(const PtPixmap& pixmap, _t_ZQStmRec* stream, int quality)
{
  if (pixmap.isNull() || pixmap.getBitsPerPixel() != 24 || !stream)
    return false;
  const int w = pixmap.width(), h = pixmap.height();
  // The whole picture is copied as RGB before it is written, so its size is checked first.
  if (int64_t(w) * h * 3 > kMaxPixmapBytes)
    return false;
  ImageInfoRec_t info{};
  info.format = kPixFormatJPEG;
  info.width = w, info.height = h, info.channels = 3, info.bytesPerChannel = 1;
  info.colorModel = kPixModelRGB;
  info.quality = quality;
  _t_ZQStmRec* writer = OpenPixelWrStm(stream, &info);
  if (!writer)
    return false;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Takes the bottom-up rows from the last one, so that the stream gets the top of the picture
    // first, with red and blue changed back to RGB order.
    const uint8_t* bgr = pixmap.getRowPtr(h - 1 - y);
    uint8_t* dst = rgb.data() + size_t(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = bgr[3 * x + 2];
      dst[3 * x + 1] = bgr[3 * x + 1];
      dst[3 * x + 2] = bgr[3 * x];
    }
  }
  // Failure can show itself as an exception, a short count or the stream's error flag; the first
  // two are caught here and the flag just below.
  bool ok = ZQGuard([&] { return writer->procs->fWrite(rgb.data(), 1, rgb.size(), writer) == rgb.size(); },
                    [](int32_t, const char*) { return false; });
  ok = ok && !(writer->flags & kZQStmError);
  // The writer is closed after a failed write too, and a failed close makes the result false. The
  // stream under it stays open for the caller to close.
  if (ClosePixelStream(writer) != 0)
    ok = false;
  return ok;
}

bool PtImageFile::saveJPEGToBuffer(const PtPixmap& pixmap, PtSmartPointer<XqvBuffer>& buffer)
{
  PtSmartPointer<XqvBuffer> made;
  _t_ZQStmRec* stream = openWrStmOnPtBuffer(&made);
  if (!stream)
    return false;
  bool ok = savePixelsToStmAsJpeg(pixmap, stream, 0);
  // The stream is closed before made is looked at. The caller's buffer is set only when writing
  // and closing both succeeded.
  if (ClosePixelStream(stream) != 0)
    ok = false;
  if (!ok || !made)
    return false;
  buffer = made;
  return true;
}

bool PtImageFile::saveToJpeg(const QImage& image, const QString& path, int quality)
{
  if (image.isNull() || path.isEmpty())
    return false;
  // The row loop below reads pixels as QRgb, so images of another depth are converted to 32 bits
  // first.
  const QImage argb = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
  // JPEG stores each side in 16 bits, so 65535 is the largest it can express.
  if (argb.width() > 65535 || argb.height() > 65535)
    return false;
  // A new name beside the target, created exclusively with the usual mode.
  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary;
  int fd = -1;
  // Tries up to 16 random names. Exclusive creation fails on a name that exists, so no other file
  // is overwritten.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0)
    return false;
  ::close(fd);
  // Filled in by the open call and handed back to MDCloseStream together with the stream.
  int32_t word = 0;
  _t_ZQStmRec* file = nullptr;
  bool ok = MDOpenStreamToFilePath(temporary.constData(), &word, &file) == 0 && file;
  if (ok) {
    ImageInfoRec_t info{};
    info.format = kPixFormatJPEG;
    info.width = argb.width(), info.height = argb.height(), info.channels = 3, info.bytesPerChannel = 1;
    info.colorModel = kPixModelRGB;
    // One more than the caller's number, while savePixelsToStmAsJpeg stores its argument
    // unchanged. The same number therefore does not mean the same in both methods.
    info.quality = quality + 1;
    _t_ZQStmRec* writer = OpenPixelWrStm(file, &info);
    ok = writer != nullptr;
    if (ok) {
      // One row is converted and written at a time, so the picture is not copied as a whole.
      std::vector<uint8_t> row(size_t(argb.width()) * 3);
      ok = ZQGuard(
          [&] {
            for (int y = 0; y < argb.height(); ++y) {
              const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
              for (int x = 0; x < argb.width(); ++x) {
                row[3 * x] = static_cast<uint8_t>(qRed(px[x]));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
                row[3 * x + 2] = static_cast<uint8_t>(qBlue(px[x]));
              }
              writer->procs->fWrite(row.data(), 1, row.size(), writer);
              // The write's count is not used; the error flag is read after each row and stops the
              // loop at the first failure.
              if (writer->flags & kZQStmError)
                return false;
            }
            return true;
          },
          [](int32_t, const char*) { return false; });
      // The writer puts its data into the file stream, so it is closed before that stream.
      if (ClosePixelStream(writer) != 0)
        ok = false;
    }
    if (MDCloseStream(word, file) != 0)
      ok = false;
  }
  // Comes after the file is closed, so that its contents are complete. The rename replaces the
  // target in one step, and until then an existing file under that name is untouched.
  if (ok)
    ok = ::rename(temporary.constData(), target.constData()) == 0;
  // Removes the temporary file after any failure since its creation, a failed rename included.
  if (!ok)
    ::unlink(temporary.constData());
  return ok;
}

// Whether a decoded thumbnail is already the picture that fitting it into
// width x height would give: it fits at its own size and the monitor's profile
// is sRGB's, so the planar copy, the resampling and the transform would hand
// back the same pixels. Most cameras embed their thumbnail at the grid's size.
static bool FitsAsDecoded(const PtPixmap& decoded, int width, int height)
{
  if (decoded.isNull() || decoded.getBitsPerPixel() != 24)
    return false;
  int w = 0, h = 0;
  computeNewDimensions(decoded.width(), decoded.height(), width, height, w, h);
  // The same test as in resamplePixelBuffer. If one changes, the other must too, or a thumbnail
  // would come out differently depending on the path it takes.
  const bool same = (decoded.width() == w && decoded.height() <= h) || (decoded.height() == h && decoded.width() <= w);
  if (!same)
    return false;
  // Stays false without a manager or after an exception, which sends the picture the longer way
  // through resampling.
  bool identity = false;
  PtMutexLocker lock(ImageLibrary::colorEngineLock());
  try {
    if (PtColorMgr* manager = PtColorMgr::getInstance()) {
      identity = manager->transformIsIdentity();
      PtColorMgr::releaseInstance();
    }
  } catch (const PtExColor&) {
  } catch (const KVVException&) {
  }
  return identity;
}

bool PtImageFile::getThumbnailQuick(const QString& path, PtPixmap& pixmap, int& width, int& height)
{
  // Zero asks for the default of 160 and is replaced in the caller's variable. On return width and
  // height hold the box, not the size of the picture.
  if (width == 0)
    width = 160;
  if (height == 0)
    height = 160;
  _t_MetadataPool pool{};
  InitMDPool(&pool);
  PtPixmap decoded;
  bool found = false;
  if (MDGetMetadataFromFilePath(QFile::encodeName(path).constData(), &pool) == 0) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0, rotated = 0, w = 0, h = 0;
    if (MDGetThumbnailEx(&pool, &bytes, &length, &rotated, &w, &h) == 0 && length >= 0 && bytes) {
      // Decoded while the bytes are still there. They are freed here only if rotated is set;
      // otherwise they are left alone, and the pool is destroyed only after decoding.
      found = loadJPEGFromBuffer(XqvBuffer::Create(length, bytes), decoded);
      if (rotated)
        MDBasicFree(const_cast<uint8_t*>(bytes));
    }
  }
  // Done on success and failure alike; decoded is a separate picture by now.
  MDDestroyMetadata(&pool);
  if (!found)
    return false;
  if (FitsAsDecoded(decoded, width, height)) {
    pixmap = decoded;
    return true;
  }
  PtPixelBuffer planar;
  // The thumbnail needs scaling or colour conversion, so it goes through a planar buffer. Its
  // pixels are taken as sRGB, since no profile is passed on.
  return pixelBufferFromPixmap(decoded, planar) && pixmapFromPixelBuffer(planar, width, height, pixmap);
}

bool PtImageFile::getThumbnailQuickAndDateTime(const QString& path, PtPixmap& pixmap, int& width, int& height,
                                               long long& date)
{
  PtMediaMetadata metadata(path);
  return getThumbnailQuickAndDateTime(metadata, pixmap, width, height, date);
}

bool PtImageFile::getThumbnailQuickAndDateTime(PtMediaMetadata& metadata, PtPixmap& pixmap, int& width, int& height,
                                               long long& date)
{
  // A readable file without a date gives 0. When the metadata is not valid, date keeps the
  // caller's value and the call below returns false.
  if (metadata.isValid()) {
    if (!metadata.getDateTime(date))
      date = 0;
  }
  return getThumbnailQuick(metadata, pixmap, width, height);
}

bool PtImageFile::getThumbnailQuick(PtMediaMetadata& metadata, PtPixmap& pixmap, int& width, int& height)
{
  if (width == 0)
    width = 160;
  if (height == 0)
    height = 160;
  if (!metadata.isValid())
    return false;
  // The pool belongs to metadata, so it is not destroyed here, unlike in the overload that takes a
  // path.
  _t_MetadataPool* pool = metadata.getMDPool();
  const uint8_t* bytes = nullptr;
  int32_t length = 0, rotated = 0, w = 0, h = 0;
  PtPixmap decoded;
  bool found = false;
  if (MDGetThumbnailEx(pool, &bytes, &length, &rotated, &w, &h) == 0 && length >= 0 && bytes) {
    found = loadJPEGFromBuffer(XqvBuffer::Create(length, bytes), decoded);
    // As in the overload for a path, only bytes marked by rotated are this method's to free, and
    // only after decoding.
    if (rotated)
      MDBasicFree(const_cast<uint8_t*>(bytes));
  }
  if (!found)
    return false;
  if (FitsAsDecoded(decoded, width, height)) {
    pixmap = decoded;
    return true;
  }
  PtPixelBuffer planar;
  return pixelBufferFromPixmap(decoded, planar) && pixmapFromPixelBuffer(planar, width, height, pixmap);
}

bool PtImageFile::getThumbnailDateTime(const QString& path, long long& date)
{
  PtMediaMetadata metadata(path);
  if (!metadata.isValid())
    return false;
  // True means that the metadata could be read, not that there is a date: without one, date is 0.
  if (!metadata.getDateTime(date))
    date = 0;
  return true;
}

void PtImageFile::getMetadata(const QString& path, long long& date, float& fNumber, float& exposureTime,
                              QString& exposureTimeText, float& exposureBias, long& isoSpeed, QString& brightness,
                              QString& lens, float& focalLength, int& width, int& height, double& resolution,
                              QString& profileName, QString& whiteBalance, QString& imageUniqueId, QString& author,
                              QString& headline, QString& urgency, QString& title, QString& preservedFileName)
{
  PtMediaMetadata metadata(path);
  getMetadata(metadata, date, fNumber, exposureTime, exposureTimeText, exposureBias, isoSpeed, brightness, lens,
              focalLength, width, height, resolution, profileName, whiteBalance, imageUniqueId, author, headline,
              urgency, title, preservedFileName);
}

void PtImageFile::getMetadata(PtMediaMetadata& metadata, long long& date, float& fNumber, float& exposureTime,
                              QString& exposureTimeText, float& exposureBias, long& isoSpeed, QString& brightness,
                              QString& lens, float& focalLength, int& width, int& height, double& resolution,
                              QString& profileName, QString& whiteBalance, QString& imageUniqueId, QString& author,
                              QString& headline, QString& urgency, QString& title, QString& preservedFileName)
{
  // Leaves all the outputs as they were passed in, so callers should set them before the call.
  if (!metadata.isValid())
    return;
  if (!metadata.getDateTime(date))
    date = 0;
  fNumber = metadata.getFStop();
  exposureTime = metadata.getExposureTime();
  exposureTimeText = metadata.getExposureTimeRational();
  exposureBias = metadata.getExposureBias();
  isoSpeed = metadata.getISOSpeed();
  brightness = metadata.getBrightnessValue();
  lens = metadata.getLens();
  focalLength = metadata.getFocalLength();
  width = metadata.getPropWidth();
  height = metadata.getPropHeight();
  double x = 0, y = 0;
  // Only the horizontal resolution is reported; 0 stands for none.
  resolution = metadata.getResolutionInDPI(x, y) ? x : 0;
  // Passes getProfileName as the function that names the profile. It can take the colour-engine
  // lock, so this call belongs outside that lock.
  profileName = metadata.getColorProfileName(&PtImageFile::getProfileName);
  whiteBalance = metadata.getWhiteBalance();
  imageUniqueId = metadata.getImageUniqueId();
  author = metadata.getAuthor();
  headline = metadata.getHeadline();
  urgency = metadata.getUrgency();
  title = metadata.getTitle();
  preservedFileName = metadata.getPreservedFileName();
}

bool PtImageFile::loadImageForDisplay(const QString& path, int width, int height, PtPixmap& pixmap)
{
  // Checked by path before the file is opened for decoding, so a file over the budget costs no
  // decoding.
  if (DCTCheckFileBudget(QFile::encodeName(path).constData()) != DCTVerdict::kFits)
    return false;
  int32_t word = 0;
  _t_ZQStmRec* stream = nullptr;
  if (MDOpenStreamFromFilePath(QFile::encodeName(path).constData(), &word, &stream) != 0 || !stream)
    return false;
  bool ok = false;
  try {
    PtMediaMetadata metadata;
    PtPixelBuffer planar, chunky;
    // Loads, fits and packs in turn, and the first step that fails ends the chain. The pixmap is
    // assigned in the last step only, so a failure leaves it alone.
    ok = loadPixelsFromImageStm(stream, path, planar, metadata, width, height) &&
         resamplePixelBuffer(planar, width, height, false, chunky) && fillPixmapFromPixelBuffer(chunky, pixmap);
  } catch (...) {
    // Exceptions end here so that the stream is closed below in every case.
    ok = false;
  }
  MDCloseStream(word, stream);
  return ok;
}

bool PtImageFile::loadImageForEdit(const QString& path, PtPixelBuffer& buffer, PtMediaMetadata& metadata)
{
  if (DCTCheckFileBudget(QFile::encodeName(path).constData()) != DCTVerdict::kFits)
    return false;
  int32_t word = 0;
  _t_ZQStmRec* stream = nullptr;
  if (MDOpenStreamFromFilePath(QFile::encodeName(path).constData(), &word, &stream) != 0 || !stream)
    return false;
  bool ok = false;
  try {
    // Passes 0 x 0 where loadImageForDisplay passes its box, and hands the result on without that
    // method's resampling and packing.
    ok = loadPixelsFromImageStm(stream, path, buffer, metadata, 0, 0);
  } catch (...) {
    ok = false;
  }
  MDCloseStream(word, stream);
  return ok;
}

QString PtImageFile::getDynamicExtensions()
{
  // A null string stands for no library, an empty one for a library without this entry. Both
  // answer true to isEmpty, which is what start-up tests.
  if (!PluginLibraryPresent())
    return QString();
  auto entry = VQPluginSupport::proc<VQADGetExtnsProc>("VQPlugin_VQADGetExtns");
  if (!entry)
    return QStringLiteral("");
  return ExtensionList([&](char* buffer) { return entry(buffer); });
}

QString PtImageFile::getTGLSupportedExtensions()
{
  auto entry = VQPluginSupport::proc<VQADGetExtnsForReaderProc>("VQPlugin_VQADGetExtnsForReader");
  // The list is that of a single reader, the one found for "dcr". Without the reader or the entry
  // the result is empty.
  VQADReader* reader = VQPluginSupport::findReader(QStringLiteral("dcr"));
  if (!entry || !reader)
    return QStringLiteral("");
  return ExtensionList([&](char* buffer) { return entry(reader, buffer); });
}

QString PtImageFile::getProfileName(_t_MetadataPool* record)
{
  if (!record)
    return QString();
  const int32_t format = record->colorMode;
  // getProfile gives only 2 and 4 a profile of their own, so 0, 1 and 3 all lead to sRGB there.
  const int32_t model = format == kMDColorCMYK ? 2 : format == kMDColorRGBA ? 1 : format == kMDColorGray ? 3 : 0;
  // Without an embedded profile only the sRGB files read a profile's own
  // description: the others are named by their colour mode, and making the
  // built-in profile to check it can be made costs a profile's curves.
  bool hasEmbedded = false;
  {
    uint8_t* bytes = nullptr;
    int32_t length = 0, owned = 0;
    // Only asks whether there is a profile. The bytes are dropped again, and getProfile fetches
    // them anew when they are needed.
    hasEmbedded = MDGetICCProfileEx(record, &bytes, &length, &owned) == 0 && bytes != nullptr && length > 0;
    if (owned && bytes != nullptr)
      MDBasicFree(bytes);
  }
  PtColorProfile profile;
  bool embedded = false;
  // Called before the lock below, because getProfile takes the same lock itself.
  if ((hasEmbedded || format == kMDColorSRGB) && !getProfile(record, model, profile, embedded))
    return QString();
  // If the embedded profile was refused, embedded is false and the file is named by its colour
  // mode, unless it is an sRGB file, which takes the built-in profile's description.
  if (embedded || format == kMDColorSRGB) {
    PtMutexLocker lock(ImageLibrary::colorEngineLock());
    try {
      YCXString description = nullptr;
      if (CYCX::ProfileDescription(profile.get(), &description) != 0)
        return QString();
      QString name;
      uint32_t length = 0;
      // The first call, without a buffer, only asks for the length. The second fills a buffer of
      // at most 1025 bytes, so a description of 2000 characters gets no more room than that.
      if (CYCX::StringASCII(description, nullptr, &length, 0) == 0) {
        std::vector<char> text(std::min<uint32_t>(length, 1024) + 1, '\0');
        CYCX::StringASCII(description, text.data(), &length, static_cast<uint32_t>(text.size()));
        name = QString::fromLatin1(text.data());
      }
      // Gives back the reference to the description; name holds its own copy of the text by then.
      CYCX::UnReferenceString(description);
      return name;
    } catch (const KVVException&) {
      return QString();
    }
  }
  // Reached by files with no usable embedded profile whose colour mode is not sRGB. Modes that are
  // not listed give a null string.
  switch (format) {
  case kMDColorGray:
  case kMDColorGrayAlpha:
  case kMDColorWhiteIsZero:
  case kMDColorBlackIsZero:
    return ImageFileLocalised("$$$/Print/Source/UntaggedGray=Untagged Gray");
  case kMDColorRGB:
  case kMDColorRGBProfile:
  case kMDColorRGBA:
  case kMDColorIndexed:
    return ImageFileLocalised("$$$/Print/Source/UntaggedRGB=Untagged RGB");
  case kMDColorCMYK:
  case 8:
    return ImageFileLocalised("$$$/Print/Source/UntaggedCMYK=Untagged CMYK");
  default:
    return QString();
  }
}
