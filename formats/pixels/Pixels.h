//===- formats/pixels/Pixels.h - The shared image buffer -------------------===//
//
// Velmira::Pixels is the image buffer of the thumbnail pipeline, always
// held by a shared pointer and handed between threads. A buffer holds its
// samples in memory (data), or only its geometry and the path of a JPEG
// file whose samples are decoded on demand (path), or nothing but an error
// code. path and data are never both set.
//
// Layouts, one byte a sample: chunky (2) rows of width × channels bytes,
// planar (1) one plane per channel, plane k at k × rowBytes × height; rows
// padded to a multiple of 4 bytes. With alpha the alpha comes first (A R G
// B, A G). Sizes are computed in 64 bits: a geometry whose row bytes do not
// fit 32 bits or whose size is above kMaxPixelsBytes is refused with the
// memory-full error and gets no buffer.
//
// A buffer has no lock: writers of one buffer that others read serialise
// themselves. Reference counts are atomic, so buffers and their sample
// memory may be released on any thread.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_PIXELS_H
#define FORMATS_PIXELS_PIXELS_H

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

#include "formats/pixels/ColorProfile.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CContainer;
class CMemoryBlock;
class CMemoryPixmap;
struct CRectL;
} // namespace Tarvo

namespace Velmira {

enum ScaleQuality : int32_t;

/// One pixel for scripts: 0xAARRGGBB (gray in all three colour bytes), or
/// 0xCCMMYYKK for CMYK.
using PixelValue = uint32_t;

/// Colour modes of image buffers, tile buffers and metadata.
enum ColorSpace : int32_t {
  kColorSpaceNone = -1,
  kBitmap = 0,
  kGrayscale = 1,
  kIndexed = 2,
  kRGB = 3,
  kCMYK = 4,
  kHSL = 5,
  kHSB = 6,
  kMultichannel = 7,
  kDuotone = 8,
  kLab = 9,
  kXYZ = 10,
};

/// The largest sample memory a buffer may have: 30000 × 30000 four-byte
/// pixels.
constexpr uint64_t kMaxPixelsBytes = 30000ull * 30000ull * 4ull;

/// The owner of a buffer's sample memory.
struct PixelData {
  enum Kind : int32_t {
    kBlock = 0,  // a framework memory block, shared through block
    kMalloc = 1, // from the C allocator: freed with free
    kPlugin = 2, // a plug-in's block: released with the plug-in runtime's FreeBlock
    kLent = 3,   // lent by its owner: not released
  };
  int32_t kind = kBlock;
  boost::shared_ptr<Tarvo::CMemoryBlock> block;
  uint8_t* buffer = nullptr;

  PixelData() = default;
  PixelData(const PixelData&) = delete;
  PixelData& operator=(const PixelData&) = delete;
  ~PixelData();

  /// The first sample.
  uint8_t* Base() const;
};

class Pixels : public boost::enable_shared_from_this<Pixels> {
public:
  enum Format : int32_t { kNone = 0, kPlanar = 1, kChunky = 2 };
  using PixelsError = int32_t;

  // Construction
  /// channels above 0 is taken as given; otherwise the colour space's
  /// default (plus 1 with alpha). With allocate and a size above 0 the
  /// samples get an uncleared memory block. Throws the memory-full error.
  Pixels(uint32_t width, uint32_t height, bool hasAlpha, int32_t colorSpace, Format format, bool colorManaged,
         int32_t channels, bool allocate);
  /// A deep copy: the samples in a new block of its own (never shared).
  Pixels(const Pixels& source);
  /// A file-backed buffer with source's geometry, colour and profile.
  Pixels(const Pixels& source, const Tarvo::CString& path);
  Pixels& operator=(const Pixels&) = delete;
  virtual ~Pixels();

  static boost::shared_ptr<Pixels> Make(uint32_t width, uint32_t height, bool hasAlpha, int32_t colorSpace,
                                        Format format, bool colorManaged, int32_t channels, bool allocate);
  /// A deep copy; empty when source holds no samples in memory.
  static boost::shared_ptr<Pixels> Make(const boost::shared_ptr<Pixels>& source);
  static boost::shared_ptr<Pixels> Make(const boost::shared_ptr<Pixels>& source, const Tarvo::CString& path);
  static boost::shared_ptr<Pixels> MakeErrorPixels(PixelsError error);

  // Sample memory
  /// Attaches block (shared) as the samples and clears path; the flag does
  /// not matter. The geometry is the caller's to set.
  void SetPixelsAsMemoryBlock(const boost::shared_ptr<Tarvo::CMemoryBlock>& block, bool flag);
  /// The same for a block the buffer takes over.
  void SetPixelsAsMemoryBlock(Tarvo::CMemoryBlock* block);
  void ReleasePixels() { data.reset(); }
  /// The first sample, or null without samples in memory.
  uint8_t* Base() const { return data ? data->Base() : nullptr; }
  /// Bytes of samples the geometry describes.
  uint64_t ByteCount() const;

  /// For a file-backed buffer, a new buffer of its file's decoded samples
  /// (errorOut 0); −43 when the file cannot be opened or decoded, −108 when
  /// it holds no image; empty and errorOut untouched without a path. Never
  /// throws; decodes anew each time.
  boost::shared_ptr<Pixels> CreateInMemoryPixels(bool flag, int32_t* errorOut) const;
  /// The same for pixels to be drawn at longSide x shortSide (their long
  /// side to longSide, their short side to shortSide): the file may be
  /// decoded at half its size (FromJPEGStreamToDraw), so the result may be
  /// smaller than the buffer's geometry. Decodes anew each time.
  boost::shared_ptr<Pixels> CreateInMemoryPixelsToDraw(uint32_t longSide, uint32_t shortSide,
                                                       int32_t* errorOut) const;

  // Single pixels. Positions are clamped into the buffer; false only
  // without samples in memory (a file-backed buffer is not loaded). Colour
  // spaces other than Grayscale, RGB and CMYK of more than one channel
  // leave value unchanged, and a value is never read or written outside
  // the pixel's channels.
  bool GetPixelValue(int32_t x, int32_t y, PixelValue& value) const;
  bool SetPixelValue(int32_t x, int32_t y, PixelValue value);

  // Four-byte A R G B pixels for drawing, destinationRowBytes apart. The
  // source rectangle is clipped to the buffer and the destination offset to
  // match. screen (global coordinates) picks the monitor; RGB is converted
  // to its colours only when colorManaged and compensate are set, other
  // colour modes always (Lab and the rest write nothing). A file-backed
  // buffer decodes a temporary copy.
  void GetPixels(uint32_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& screen,
                 bool compensate) const;
  void GetPixelsRect(uint32_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& source,
                     const Tarvo::CRectL& screen, bool compensate) const;
  /// Without colour conversion: chunky three or four channels, planar three
  /// or more (the alpha plane of four is skipped; every pixel opaque).
  void GetUnmanagedPixels(uint32_t* destination, int32_t destinationRowBytes, const Tarvo::CRectL& source) const;

  // Rearranging. Each answers a new buffer, or empty when there is nothing
  // to do or nothing could be made; a file-backed buffer decodes a
  // temporary copy.
  /// Bytes 1 and 3 of every pixel, in place; only chunky four-channel
  /// buffers change.
  void SwapRedBlueChannels();
  /// A chunky buffer answers itself; a planar one a chunky copy of all its
  /// planes interleaved.
  boost::shared_ptr<Pixels> ConvertToChunky();
  /// 90 (clockwise), 180 or 270 degrees, as a chunky buffer.
  boost::shared_ptr<Pixels> Rotate(uint32_t degrees);
  /// The long side fitted to size; empty when both sides are within it.
  boost::shared_ptr<Pixels> Resize(uint32_t size, ScaleQuality quality);
  /// Only ever smaller (0 counts as 1); empty for a target not below the
  /// buffer's size on some axis.
  boost::shared_ptr<Pixels> Resize(uint32_t width, uint32_t height, ScaleQuality quality);
  /// The long side to longSide and the other to shortSide, in the buffer's
  /// orientation, larger or smaller; empty when the long side is already so.
  boost::shared_ptr<Pixels> ResizeAndAllowUpSampling(uint32_t longSide, uint32_t shortSide, ScaleQuality quality);

  // Streams
  /// The serialised form at the write position: seven 32-bit header
  /// integers (format, channels, height, width, rowBytes, colorSpace,
  /// colorManaged), the sample count N and the N samples, all little-endian
  /// whatever the container's byte order (which is kept). A file-backed
  /// buffer serialises its decoded samples; without samples nothing is
  /// written.
  void Serialize(Tarvo::CContainer* container) const;
  /// Reads the serialised form; empty for anything but a planar or chunky
  /// buffer of 1 to 64 channels whose N is the size its geometry implies
  /// and fits the bytes left. Never throws.
  static boost::shared_ptr<Pixels> FromUncompressedStream(Tarvo::CContainer* container, uint32_t unused);
  /// As JPEG from position 0 (quality 0 to 12); true when written.
  bool ToJPEGStream(Tarvo::CContainer* container, int32_t quality, bool embedProfile);
  /// As JPEG into block with an embedded profile: quality 12 up to 256 ×
  /// 256, else 7.
  bool ToJPEGBlock(Tarvo::CMemoryBlock& block);
  /// The JPEG image at the read position through the format layer's JPEG
  /// stream (PixelStreams.h), chunky (RGB with a filler byte first); size 0
  /// the full image, 1 to 256 a thumbnail that may be decoded at a reduced
  /// scale; with readMetadata the colour-managed marker sets colorManaged.
  static boost::shared_ptr<Pixels> FromJPEGStream(Tarvo::CContainer* container, uint32_t size, bool readMetadata);
  /// FromJPEGStream at full size, no metadata, of an image to be drawn at
  /// longSide x shortSide (the long side to longSide): decoded at half its
  /// size (each pixel the mean of the four it stands for) when its sides
  /// are even and the drawing is a quarter to a half of it on both sides;
  /// at full size otherwise, and whenever the halved decode gives nothing.
  /// Resampled to the drawing, it looks as the full image resampled so.
  static boost::shared_ptr<Pixels> FromJPEGStreamToDraw(Tarvo::CContainer* container, uint32_t longSide,
                                                        uint32_t shortSide);
  /// A file-backed buffer of the JPEG file's geometry; empty on any failure.
  static boost::shared_ptr<Pixels> FromJPEGFile(const Tarvo::CString& path, uint32_t size);
  /// A chunky buffer of the pixmap's planes, alpha moved first (planar when
  /// the conversion gives nothing).
  static boost::shared_ptr<Pixels> FromPNGPixmap(const Tarvo::CMemoryPixmap* pixmap);

  /// Row bytes of a layout (64-bit; callers check the cap).
  static uint64_t ChunkyRowBytes(uint64_t width, uint64_t channels) { return ((width * channels * 8 + 31) >> 5) * 4; }
  static uint64_t PlanarRowBytes(uint64_t width) { return ((width * 8 + 31) >> 5) * 4; }

  // Fields, read and written directly by the pixel code and the decoders.
  Format format = kNone;
  int32_t channels = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t rowBytes = 0;
  int32_t colorSpace = kColorSpaceNone;
  bool colorManaged = false;
  /// A draft rendition's buffer (the core sets it on the drafts it makes).
  bool draft = false;
  ColorProfile profile;
  PixelsError error = 0;
  Tarvo::CString path;
  boost::shared_ptr<PixelData> data;

private:
  Pixels() = default;
};

using PixelsPtr = boost::shared_ptr<Pixels>;

} // namespace Velmira

#endif
