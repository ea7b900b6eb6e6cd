// PtLoadPixels.cpp - pixel loading from image streams: reduced decoding in 32-row strips, fit, orientation, sRGB.
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/imaging/PtPixelStream.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/pixels/PtResize.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQStream.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <vector>

using ZIB_T_NMT::CYCX;

namespace {

// A multiple of 8, so up to three halvings never split a row pair across two strips: 32 rows
// become 16, 8, then 4. Only the last strip may be shorter.
constexpr int32_t kStripRows = 32;

// Holds the plug-in read lock from when it is taken to the end of the load.
class PluginReadHold {
public:
  ~PluginReadHold()
  {
    // The lock is taken on one path only, so the destructor must unlock only after take().
    if (mHeld)
      ImageLibrary::pluginReadLock().unlock();
  }
  void take()
  {
    ImageLibrary::pluginReadLock().lock();
    mHeld = true;
  }

private:
  bool mHeld = false;
};

} // namespace

// Halving in place works because output row r never lies beyond its sources, rows 2r and 2r + 1,
// so nothing is overwritten before it is read. Five rows become three: the means of 0 and 1 and of
// 2 and 3, then row 4 unchanged. Bytes 10 and 13 give 12.
int32_t PtHalveRows(uint8_t* b, int64_t stride, int64_t rowLength, int32_t rows)
{
  const int32_t out = (rows + 1) / 2;
  for (int32_t r = 0; r < rows / 2; ++r) {
    const uint8_t* a = b + 2 * r * stride;
    const uint8_t* c = a + stride;
    uint8_t* d = b + r * stride;
    for (int64_t i = 0; i < rowLength; ++i)
      d[i] = static_cast<uint8_t>((a[i] + c[i] + 1) >> 1);
  }
  // With a single row, source and destination are the same memory, which memmove allows.
  if (rows & 1)
    std::memmove(b + (out - 1) * stride, b + (rows - 1) * stride, static_cast<size_t>(rowLength));
  return out;
}

// Rows keep their old stride; only the used part of each shrinks. Callers must therefore go on
// stepping by the original stride with the returned width.
int32_t PtHalveColumns(uint8_t* b, int64_t stride, int32_t rows, int32_t width, int32_t pixel)
{
  const int32_t out = (width + 1) / 2;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = b + r * stride;
    for (int32_t x = 0; x < width / 2; ++x)
      for (int32_t k = 0; k < pixel; ++k)
        row[x * pixel + k] = static_cast<uint8_t>((row[2 * x * pixel + k] + row[(2 * x + 1) * pixel + k] + 1) >> 1);
    if (width & 1)
      std::memmove(row + (out - 1) * pixel, row + (width - 1) * pixel, static_cast<size_t>(pixel));
  }
  return out;
}

// The result counts eighths of the size, so 8 means no reduction. For 4000 x 3000 and a 400 x 300
// box, 8 times the box is 3200 x 2400, which gives 1 and a 500 x 375 picture. A box of 0 x 0
// passes the first test and also gives 1, so the loader replaces zeros first.
int32_t PtLoadReduction(int64_t imageWidth, int64_t imageHeight, int64_t width, int64_t height)
{
  auto atLeast = [&](int64_t times) { return imageWidth >= times * width && imageHeight >= times * height; };
  return atLeast(8) ? 1 : atLeast(4) ? 2 : atLeast(2) ? 4 : 8;
}

namespace {

// The flip of a rotation code: mirror X, mirror Y, transpose.
bool FlipFor(int32_t code, bool& x, bool& y, bool& t)
{
  static const bool table[8][3] = {{false, false, false}, {false, true, true}, {true, true, false},
                                   {true, false, true},   {true, false, false}, {true, true, true},
                                   {false, true, false},  {false, false, true}};
  // Code 0 needs no flip and codes outside the table are refused; both leave the caller's flags
  // untouched.
  if (code <= 0 || code > 7)
    return false;
  x = table[code][0], y = table[code][1], t = table[code][2];
  return true;
}

// Converts the output to sRGB in place from the source profile; the pixels
// stay as they are when the engine cannot.
void ConvertToSRGB(PtPixelBuffer& out, const PtColorProfile& source, bool cmyk)
{
  if (source.isEmpty())
    return;
  // Held until return, so it covers the profile comparison, the building of the transform and its
  // use.
  PtMutexLocker lock(ImageLibrary::colorEngineLock());
  try {
    PtColorProfile srgb;
    YCXProfile made = nullptr;
    if (CYCX::ProfileFromCode(&made, YCXCode("sRGB")) != 0)
      return;
    srgb.assignOwnership(made);
    // Pixels already in sRGB skip the transform; a comparison that fails also leaves them alone.
    bool match = false;
    if (CYCX::ProfilesMatch(source.get(), srgb.get(), &match) != 0 || match)
      return;
    PtColorTransform plain, optimized;
    YCXTransform t = nullptr;
    if (CYCX::MakeColorTransform(&t, source.get(), srgb.get(), 0, nullptr) != 0)
      return;
    plain.assignOwnership(t);
    YCXTransform o = nullptr;
    if (CYCX::OptimizeTransform(&o, t, nullptr) != 0)
      return;
    optimized.assignOwnership(o);
    YCXGeneralPacking in{cmyk ? YCXCode("CMYK") : YCXCode("RGB "), out.getChannelPtr(0), out.channelOffset(),
                         out.rowBytes(), 1};
    YCXGeneralPacking to{YCXCode("RGB "), out.getChannelPtr(0), out.channelOffset(), out.rowBytes(), 1};
    CYCX::ApplyGeneral(o, &in, &to, out.width(), out.height(), nullptr);
  } catch (const KVVException&) {
    // No engine: the pixels stay as they are.
  }
}

} // namespace

// Picks a reduction, decodes and halves strip by strip, then fits, turns and converts the small
// picture. The width and height apply to the picture as stored, before it is turned. The metadata
// is cleared early, so unlike the output it can be changed even when the result is false.
bool loadPixelsFromImageStm(_t_ZQStmRec* stream, const QString& path, PtPixelBuffer& output, PtMediaMetadata& metadata,
                            int width, int height)
{
  _t_MetadataPool* pool = metadata.getMDPool();
  if (!stream || !pool)
    return false;
  // 1.
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QByteArray extension = dot >= 0 ? name.mid(dot + 1).toLower().toUtf8() : QByteArray();
  MDDestroyMetadata(pool);
  InitMDPool(pool);

  // 2, 3.
  const QByteArray path8 = QFile::encodeName(path);
  const int32_t category = MDUtilGetFileCategory(MDUtilGetFileTypeFromFilename(path8.constData()));
  // A file type without a category still goes on when the plug-in library knows its extension.
  if (category == kMDCategoryNone && !VQASupportsExtension(extension.constData()))
    return false;
  ImageInfoRec_t info{};
  GetImageFileFormat(stream, extension.constData(), &info);

  // 4.
  int32_t imageWidth = 0, imageHeight = 0, reduction = 8;
  // Only this category reads metadata and may decode reduced; others keep reduction 8 and reach
  // the box through the resample alone.
  if (category == kMDCategoryImage) {
    if (MDGetMetadata(stream, pool, path8.constData()) == kMDBadFile)
      return false;
    imageWidth = pool->width;
    imageHeight = pool->height;
    if (width == 0)
      width = imageWidth;
    if (height == 0)
      height = imageHeight;
    reduction = PtLoadReduction(imageWidth, imageHeight, width, height);
  }

  // 5, 6.
  PluginReadHold pluginHold;
  _t_ZQStmRec* pixels = nullptr;
  if (info.format == kPixFormatVQA) {
    pluginHold.take();
    pixels = OpenVQAPixelRdStm(path8.constData(), reinterpret_cast<const char16_t*>(path.utf16()), stream, &info,
                               reduction);
    if (pixels) {
      static const int32_t kFormats[] = {kMDColorRGB, kMDColorRGBA, kMDColorCMYK, kMDColorGray, kMDColorUnknown};
      pool->width = info.width;
      pool->height = info.height;
      pool->channels = info.channels;
      pool->bitsPerChannel = 8 * info.bytesPerChannel;
      pool->colorMode = info.colorModel >= 0 && info.colorModel <= 3 ? kFormats[info.colorModel] : kMDColorUnknown;
    }
  } else {
    pixels = OpenPixelRdStm(stream, &info, reduction);
  }
  pool->hasLayers = info.layered;
  if (!pixels)
    return false;
  // The stream's own size is the layout of its rows.
  imageWidth = info.width;
  imageHeight = info.height;
  // Zeros are still possible here for files that skipped the metadata branch, whose size is known
  // only now.
  if (width == 0)
    width = imageWidth;
  if (height == 0)
    height = imageHeight;

  const int32_t model = info.colorModel;
  const int32_t channels = info.channels;
  const int32_t pixel = model == kPixModelARGB ? 4 : channels;
  // Accepts one byte per channel and 1, 3 or more bytes per pixel, the layouts the copy below can
  // handle. The 64-bit product bounds the strip without overflow. From here on a failure clears ok
  // instead of returning, because the open stream has to be closed at the end.
  bool ok = imageWidth > 0 && imageHeight > 0 && channels > 0 && info.bytesPerChannel == 1 &&
            (pixel == 1 || pixel >= 3) && int64_t(pixel) * imageWidth * kStripRows <= kPixMaxBufferBytes;
  PtPixelBuffer work;
  std::vector<uint8_t> strip;
  int32_t outWidth = 0, outHeight = 0;
  if (ok) {
    // 7, 8.
    outWidth = static_cast<int32_t>((int64_t(imageWidth) * reduction + 7) / 8);
    // Rounding up agrees with repeated halving: 1001 at reduction 1 gives 126, and halving gives
    // 501, 251, 126.
    outHeight = static_cast<int32_t>((int64_t(imageHeight) * reduction + 7) / 8);
    work.initPlanar(PtPixelBuffer::kColorSpaceRGB, outWidth, outHeight, 4, 8);
    ok = !work.isEmpty();
    if (ok) {
      // Channel 0 is filled once here; the copy below overwrites it only for CMYK.
      for (int32_t y = 0; y < outHeight; ++y)
        std::memset(work.getChannelPtr(0) + int64_t(y) * work.rowBytes(), 255, static_cast<size_t>(outWidth));
      try {
        strip.resize(size_t(pixel) * imageWidth * kStripRows);
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
  }

  // 9.
  if (ok) {
    const int64_t stride = int64_t(pixel) * imageWidth;
    int halvings = 0;
    // Reduction 1 gives three halvings, 2 gives two, 4 gives one and 8 none.
    for (int32_t r = reduction; r < 8; r *= 2)
      ++halvings;
    ok = ZQGuard(
        [&] {
          int32_t outRow = 0;
          for (int32_t top = 0; top < imageHeight; top += kStripRows) {
            int32_t rows = std::min(kStripRows, imageHeight - top);
            const size_t want = size_t(stride) * rows;
            // A short read fails the whole load, so a truncated file yields no partial picture.
            if (PixelStreamRead(strip.data(), 1, want, pixels) != want || (pixels->flags & kZQStmError))
              return false;
            int32_t w = imageWidth;
            // Rows are halved first, which leaves fewer rows for the column pass: 4 instead of 32
            // at three halvings.
            for (int h = 0; h < halvings; ++h)
              rows = PtHalveRows(strip.data(), stride, int64_t(w) * pixel, rows);
            for (int h = 0; h < halvings; ++h)
              w = PtHalveColumns(strip.data(), stride, rows, w, pixel);
            for (int32_t r = 0; r < rows && outRow < outHeight; ++r, ++outRow) {
              const uint8_t* s = strip.data() + r * stride;
              uint8_t* planes[4];
              for (int c = 0; c < 4; ++c)
                planes[c] = work.getChannelPtr(c) + int64_t(outRow) * work.rowBytes();
              const int32_t n = std::min(w, outWidth);
              if (pixel == 1) {
                for (int32_t x = 0; x < n; ++x)
                  planes[1][x] = planes[2][x] = planes[3][x] = s[x];
              } else if (model == kPixModelARGB) {
                // Byte 0 of each source pixel is skipped, so channel 0 stays 255.
                for (int32_t x = 0; x < n; ++x)
                  for (int c = 1; c < 4; ++c)
                    planes[c][x] = s[x * 4 + c];
              } else if (model == kPixModelCMYK && pixel >= 4) {
                // The four inks take all four channels until the conversion to sRGB; further
                // channels are dropped.
                for (int32_t x = 0; x < n; ++x)
                  for (int c = 0; c < 4; ++c)
                    planes[c][x] = s[x * pixel + c];
              } else {
                for (int32_t x = 0; x < n; ++x)
                  for (int c = 0; c < 3; ++c)
                    planes[c + 1][x] = s[x * pixel + c];
              }
            }
          }
          return !(pixels->flags & kZQStmError);
        },
        [](int32_t, const char*) { return false; });
  }
  // Swapping with an empty vector gives the strip's memory back before the resample allocates its
  // own.
  std::vector<uint8_t>().swap(strip);

  PtPixelBuffer result;
  if (ok) {
    // 10.
    const bool fits = (outWidth == width && outHeight <= height) || (outHeight == height && outWidth <= width);
    try {
      if (fits)
        result = work;
      else
        ok = resamplePixelBuffer(work, width, height, true, result);
    } catch (...) {
      ok = false;
    }
  }
  if (ok) {
    // 11.
    bool mirrorX = false, mirrorY = false, transpose = false;
    const int32_t rotation = metadata.getOrientation();
    if (FlipFor(rotation, mirrorX, mirrorY, transpose)) {
      PtPixelBuffer flipped;
      try {
        FlipArray(result, flipped, mirrorX, mirrorY, transpose);
      } catch (...) {
      }
      // An exception in the flip also ends here, as an empty buffer. The metadata is updated only
      // after the pixels have really been turned.
      if (flipped.isEmpty()) {
        ok = false;
      } else {
        result = flipped;
        metadata.updateForRotate(rotation);
      }
    }
  }
  if (ok) {
    // 12.
    PtColorProfile source;
    bool embedded = false;
    // These codes choose the fallback in getProfile when the record embeds no profile. Without any
    // profile the load still succeeds, with the pixels unconverted.
    const int32_t profileModel = model == kPixModelLab ? 4 : model == kPixModelCMYK ? 2 : 0;
    if (getProfile(pool, profileModel, source, embedded))
      ConvertToSRGB(result, source, model == kPixModelCMYK);
  }

  // 13.
  ClosePixelStream(pixels);
  // Must follow getProfile, which reads the embedded profile from this record. Once the pixels are
  // sRGB the old profile would misdescribe them.
  MDDeleteEmbeddedICCProfile(pool);
  pool->colorMode = kMDColorSRGB;
  pool->channels = 3;
  MDUpdateForFlatten(pool);
  if (ok)
    output = result;
  return ok;
}
