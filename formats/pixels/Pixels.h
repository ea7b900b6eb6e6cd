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
class CMemoryBlock;
} // namespace Tarvo

namespace Velmira {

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
    kPlugin = 2, // a plug-in's delivered block: released with FreePluginBlock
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

  /// Releases the blocks of kind 2; the plug-in host sets it when it
  /// starts. STAND-IN until the plug-in runtime's Basic suite lands: while
  /// null such blocks are freed with free.
  static inline void (*FreePluginBlock)(void*) = nullptr;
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
