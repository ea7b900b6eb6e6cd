//===- formats/handlers/QuickTimeMedia.h - Movie media helpers ------------===//
//
// Free functions that put the movie layer (platform/movie, FFmpeg in place
// of the original media framework) to work: whether movies may be used on
// the calling thread, opening a file as a movie, deciding whether a file
// is movie media, drawing a movie's poster frame into a picture (PICT 2,
// platform/pict), and removing two kinds of old metadata resources from a
// file's resource fork.
//
// The movie layer is entered at most once per thread kind: the main
// thread, and one shared record for all other threads. A worker thread
// never enters it before the main thread has tried (until then every
// worker answer is "unavailable"). sQTInitMutex serialises every attempt
// and every exit; the fast path reads a record's status without it.
//
// Pictures travel as plat::Handle of PICT 2 bytes (no 512-byte file
// header); the caller disposes them. Nothing here throws.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_QUICKTIMEMEDIA_H
#define FORMATS_HANDLERS_QUICKTIMEMEDIA_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/support/CMutex.h"
#include "platform/fs/PlatFS.h"
#include "platform/mem/PlatMem.h"
#include "platform/movie/PlatMovie.h"
#include "platform/pict/PlatPict.h"

namespace Tarvo {
class CVolEntry;
using FSRef = plat::fs::Ref;
} // namespace Tarvo

namespace Velmira {

/// The movie layer's record of one thread kind.
struct QuickTimeThreadData {
  std::atomic<int32_t> status{-1}; // -1 not attempted, 0 unusable, 1 entered
  int32_t entryKind = -1;          // 1: entered as the main thread
};

extern Tarvo::CMutex sQTInitMutex;
extern QuickTimeThreadData sMainThreadQTData;
extern QuickTimeThreadData sThumbnailingThreadQTData;

/// Bit 0: only time-based media count.
using KelvraMediaFlags = uint32_t;
constexpr KelvraMediaFlags kTimeBasedMediaOnly = 1;

/// An open movie; the caller owns it.
using Movie = std::unique_ptr<plat::movie::Movie>;

/// An offscreen world of 32-bit pixels (filler, red, green, blue) over a
/// bounds rectangle; no pixels when it could not be made.
class TOffscreen {
public:
  explicit TOffscreen(const plat::pict::Rect& bounds);
  virtual ~TOffscreen();
  TOffscreen(const TOffscreen&) = delete;
  TOffscreen& operator=(const TOffscreen&) = delete;

  bool IsValid() const { return !fPixels.empty(); }
  const plat::pict::Rect& Bounds() const { return fBounds; }
  int32_t Width() const { return int32_t(fBounds.right) - fBounds.left; }
  int32_t Height() const { return int32_t(fBounds.bottom) - fBounds.top; }
  std::size_t RowBytes() const { return std::size_t(Width()) * 4; }
  /// The first lock pins the pixels, the last unlock lets them go.
  void LockPixels() { ++fLocks; }
  void UnlockPixels() {
    if (fLocks > 0)
      --fLocks;
  }
  uint8_t* BaseAddress() { return fPixels.data(); }
  const uint8_t* BaseAddress() const { return fPixels.data(); }
  /// Fills every pixel with white.
  void Erase();
  plat::pict::Canvas Canvas();

private:
  plat::pict::Rect fBounds;
  std::vector<uint8_t> fPixels;
  int16_t fLocks = 0;
};

/// Holds the current drawing port and makes it current again on exit.
class stSavePort {
public:
  stSavePort();
  virtual ~stSavePort();
  stSavePort(const stSavePort&) = delete;
  stSavePort& operator=(const stSavePort&) = delete;

  static TOffscreen* CurrentPort();
  static void SetPort(TOffscreen* port);

private:
  TOffscreen* fSaved;
};

bool IsQuickTimeAvailable();
bool HasQuickTimeInitBeenAttempted();
bool PrivateIsQuickTimeAvailable(QuickTimeThreadData& record);
void ExitQuickTime();

bool OpenQTMovieFileUtility(Tarvo::CVolEntry& entry, Movie& movie);
bool IsQTMedia(Tarvo::CVolEntry& entry, KelvraMediaFlags flags);
/// The poster frame scaled to fit maxSize, as a picture; null on failure.
plat::Handle GetPosterFrameFromQuickTime(Tarvo::CVolEntry& entry, long maxSize);
/// A picture holding the offscreen's pixels as one JPEG-compressed image.
plat::Handle GetQTCompressedPict(const TOffscreen& pixmap);

/// 0 done; -1 not on the main thread; the File Manager's code when the
/// resource fork cannot be opened (-39 for an empty fork, -199 for one
/// that is not a resource fork).
int32_t ClearObsoleteMacMetadataResources(Tarvo::FSRef& ref);

/// The options every movie of the format layer is opened with: the halt
/// flag off the main thread and a per-file deadline.
plat::movie::OpenOptions MovieOptions();

} // namespace Velmira

#endif
