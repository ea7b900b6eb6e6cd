//===- platform/budget/ReadBudget.h - What reading one outside file may cost ===//
//
// One budget for every reader of a file that comes from outside (an image,
// a document, a metadata packet, a display list): a file of a few bytes may
// claim any size, and what it claims is never taken on trust. The budget
// has three parts, kept by each decoder at the point where it allocates:
//
//   - pixels: a request names the size the picture is shown at (the long
//     side of a thumbnail or preview; 0 for the full image). A decoder
//     decodes at that size, or reduces while decoding, so that what it
//     holds at once is the request's picture and a few rows or a band of
//     the source, never the whole source image;
//   - allocation: no buffer sized by a length the file states (a strip, a
//     tile, a chunk, a record, a table) is larger than kMaxAllocationBytes,
//     and none is made before the bytes that fill it are there: a reader
//     grows it as they arrive, or checks the length against what is left;
//   - inflation: inflated data stop at what the caller can use, and never
//     go past kMaxInflateRatio times the compressed bytes (no more than
//     deflate can make of real data, with a floor for small inputs).
//
// The format registry's read calls open a Scope with the request, so that
// every handler and every library it calls on that thread sees it through
// Current(). The budget is numbers and a thread's request: header only, so
// that the lowest floors (the XMP library, the image-block host) reach it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_BUDGET_READBUDGET_H
#define PLATFORM_BUDGET_READBUDGET_H

#include <algorithm>
#include <cstdint>

namespace plat::budget {

/// The largest single buffer one file's stated lengths may make a reader
/// allocate.
constexpr uint64_t kMaxAllocationBytes = uint64_t(64) << 20;

/// The most pixels a full-size request decodes (30000 × 30000); a sized
/// request decodes at most its own picture (see FitToRequest).
constexpr uint64_t kMaxFullSizePixels = uint64_t(30000) * 30000;

/// Deflate packs at most about 1032 bytes into one; real data inflate far
/// less. Inflated output is held to this many times its input, and never
/// below kMinInflateBytes (a short stream of padding is still read).
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kMinInflateBytes = uint64_t(1) << 20;

/// The largest metadata packet (XMP) a reader keeps, inflated or not.
constexpr uint64_t kMaxPacketBytes = uint64_t(16) << 20;
/// A compressed packet inflates to at most this many times its bytes:
/// XML text packs some ten to twenty times, padding far more, so a real
/// packet of megabytes still fits, and a bomb stops early.
constexpr uint64_t kMaxPacketInflateRatio = 100;
constexpr uint64_t kMinPacketInflateBytes = uint64_t(4) << 20;

/// The passes over a whole image a file may ask for (the scans of a
/// progressive JPEG): real files have about ten; later ones are passed over.
constexpr uint32_t kMaxScans = 100;

/// A read's request: the long side of the picture the caller shows (0:
/// the full image), and the bytes of the file when known (0: unknown).
struct Request {
  uint32_t size = 0;
  uint64_t fileBytes = 0;
};

namespace detail {
inline thread_local Request tCurrent{};
inline thread_local bool tScoped = false;
} // namespace detail

/// The request of the read in progress on this thread (a request for the
/// full image outside any read).
inline Request Current() { return detail::tCurrent; }
inline bool InRead() { return detail::tScoped; }

/// Sets this thread's request for the length of a read; restores the
/// previous one after (reads nest: a handler may read an embedded file).
class Scope {
public:
  explicit Scope(Request request) : fSaved(detail::tCurrent), fSavedScoped(detail::tScoped) {
    detail::tCurrent = request;
    detail::tScoped = true;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() {
    detail::tCurrent = fSaved;
    detail::tScoped = fSavedScoped;
  }

private:
  Request fSaved;
  bool fSavedScoped;
};

/// The size a width × height image is decoded at for a request of long
/// side `size`: fitted into size × size (never enlarged, never a side of
/// 0); the image's own size for a full request, held to kMaxFullSizePixels.
struct Extent {
  uint64_t width = 0, height = 0;
};
inline Extent FitToRequest(uint64_t width, uint64_t height, uint32_t size) {
  if (width == 0 || height == 0)
    return {};
  const uint64_t longSide = std::max(width, height);
  uint64_t target = size;
  if (target == 0 || target >= longSide) {
    if (double(width) * double(height) <= double(kMaxFullSizePixels))
      return {width, height};
    // The long side that keeps the area within the full-size limit.
    const double factor =
        __builtin_sqrt(double(kMaxFullSizePixels) / (double(width) * double(height)));
    target = std::max<uint64_t>(1, uint64_t(double(longSide) * factor));
  }
  if (longSide <= target)
    return {width, height};
  return {std::max<uint64_t>(1, (width * target + longSide / 2) / longSide),
          std::max<uint64_t>(1, (height * target + longSide / 2) / longSide)};
}

/// Whether a buffer of `stated` bytes may be made now for data of which
/// `available` bytes remain to be read (UINT64_MAX: unknown): within
/// kMaxAllocationBytes and no larger than what can fill it.
inline bool MayAllocate(uint64_t stated, uint64_t available = UINT64_MAX) {
  return stated <= kMaxAllocationBytes && stated <= available;
}

/// The fewest bits a camera raw spends on one sensor pixel: uncompressed
/// raws keep 10 to 16, lossless ones 6 to 10, lossy ones (and lossy DNGs)
/// a few. A raw whose stated sensor its bytes could not fill at this rate
/// is refused before its sensor data are unpacked: the raw library makes
/// the whole sensor's buffer (2 to 8 bytes a pixel) from the stated size.
constexpr uint64_t kMinRawBitsPerPixel8 = 4; // eighths of a bit: half a bit

/// Whether a raw of `fileBytes` bytes may state a sensor of width × height.
inline bool RawSensorFitsBytes(uint64_t width, uint64_t height, uint64_t fileBytes) {
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX)
    return false;
  const uint64_t pixels = width * height;
  // bits the file has, in eighths of a bit: fileBytes × 64
  return fileBytes <= UINT64_MAX / 64 && pixels <= fileBytes * 64 / kMinRawBitsPerPixel8;
}

/// The bytes a buffer for a stated length is made with at first: what the
/// length, the data left and one step allow. The rest grows as bytes come.
inline uint64_t FirstStep(uint64_t stated, uint64_t available = UINT64_MAX,
                          uint64_t step = uint64_t(1) << 20) {
  return std::min({stated, available, step});
}

/// The most bytes `compressed` bytes of deflate data may inflate to for a
/// caller that can use at most `callerCap`.
inline uint64_t InflateLimit(uint64_t compressed, uint64_t callerCap) {
  const uint64_t byRatio =
      compressed > UINT64_MAX / kMaxInflateRatio ? UINT64_MAX : compressed * kMaxInflateRatio;
  return std::min(callerCap, std::max(byRatio, kMinInflateBytes));
}

/// The most bytes a compressed metadata packet of `compressed` bytes is
/// inflated to.
inline uint64_t PacketInflateLimit(uint64_t compressed) {
  const uint64_t byRatio = compressed > UINT64_MAX / kMaxPacketInflateRatio
                               ? UINT64_MAX
                               : compressed * kMaxPacketInflateRatio;
  return std::min(kMaxPacketBytes, std::max(byRatio, kMinPacketInflateBytes));
}

} // namespace plat::budget

#endif
