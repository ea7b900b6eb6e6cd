//===- formats/handlers/QuickTimeMedia.cpp - Movie media helpers ----------===//

#include "formats/handlers/QuickTimeMedia.h"

#include <cstring>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/ResourceFile.h"
#include "formats/jpeg/DexJPEG.h"
#include "framework/files/CFileType.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/SystemProbes.h"

namespace Velmira {

// Held while a record's status moves between its states: -1 not tried, 0 tried and unavailable, 1
// entered.
Tarvo::CMutex sQTInitMutex;
QuickTimeThreadData sMainThreadQTData;
QuickTimeThreadData sThumbnailingThreadQTData;

namespace {

constexpr double kMovieDeadlineSeconds = 20;
constexpr int32_t kNormalQualityLevel = 8; // of the codec's 0 to 12

// Kept per thread, so one thread's SetPort never changes the port another thread sees.
thread_local TOffscreen* tCurrentPort = nullptr;

// Copies the bytes into a new handle that the caller then owns. Null means either no bytes or a
// failed allocation.
plat::Handle HandleOf(const std::string& bytes) {
  if (bytes.empty())
    return nullptr;
  plat::Handle h = plat::NewHandle(bytes.size());
  if (h)
    std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// Cuts the path to its last segment before looking for the dot, so a dot in a folder name doesn't
// count: "/a.b/clip" gives an empty string and "/a/clip.tar.gz" gives "gz".
std::string LastSegmentExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = leaf.rfind('.');
  return dot == std::string::npos ? std::string() : leaf.substr(dot + 1);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  return Tarvo::CString::FromUTF8(a).CompareASCII(b, false) == 0;
}

uint8_t WriteBytes(void* userData, uint8_t* buffer, uint32_t size, uint32_t* written) {
  static_cast<std::string*>(userData)->append(reinterpret_cast<const char*>(buffer), size);
  if (written)
    *written = size;
  return 1;
}

// JPEG bytes of the offscreen's pixels; empty on failure.
std::string EncodeJPEG(const TOffscreen& pixmap) {
  // The JPEG header below stores each side as a uint16_t, so a larger side would be cut short by
  // the cast.
  if (!pixmap.IsValid() || pixmap.Width() > 65535 || pixmap.Height() > 65535)
    return std::string();
  std::string out;
  if (DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager) != 0)
    return std::string();
  DexJPEGEncodeOptions options;
  DexJPEGEncoder* encoder = nullptr;
  bool ok = DexJPEGEncodeOptionsInitDefault(&options) == 0;
  options.quality = kNormalQualityLevel;
  DexJPEGWriter writer{&out, WriteBytes, nullptr};
  ok = ok && DexJPEGEncoderCreate(writer, options, &encoder) == 0;
  if (ok) {
    DexJPEGHeader header{uint16_t(pixmap.Width()), uint16_t(pixmap.Height()), 3, DexJPEGColorSpaceRGB};
    uint8_t* base = const_cast<uint8_t*>(pixmap.BaseAddress());
    // Pixels are four bytes with the colour in bytes 1 to 3. The three planes therefore start at
    // base + 1, + 2 and + 3 and step by 4, which leaves byte 0 out of the JPEG.
    DexJPEGImageContent content{{base + 1, base + 2, base + 3, nullptr}, 4, int32_t(pixmap.RowBytes()), 3};
    ok = DexJPEGEncoderWriteContent(encoder, header, content) == 0;
  }
  DexJPEGEncoderRelease(encoder);
  // The codec stays started: other threads may be using it (see FBJPEGStream).
  return ok ? out : std::string();
}

} // namespace

// --- TOffscreen and stSavePort -----------------------------------------------------

TOffscreen::TOffscreen(const plat::pict::Rect& bounds) : fBounds(bounds) {
  // Empty bounds, like a failed allocation below, leave the pixel buffer empty instead of
  // throwing, so callers check IsValid() before drawing.
  if (Width() <= 0 || Height() <= 0)
    return;
  try {
    fPixels.resize(RowBytes() * std::size_t(Height()));
  } catch (...) {
    fPixels.clear();
  }
}

TOffscreen::~TOffscreen() {
  // Keeps the destroying thread from holding a pointer to a dead offscreen as its current port.
  if (tCurrentPort == this)
    tCurrentPort = nullptr;
}

void TOffscreen::Erase() {
  for (std::size_t i = 0; i < fPixels.size(); i += 4) {
    fPixels[i] = 255;
    fPixels[i + 1] = fPixels[i + 2] = fPixels[i + 3] = 255;
  }
}

plat::pict::Canvas TOffscreen::Canvas() {
  return plat::pict::Canvas{fPixels.empty() ? nullptr : fPixels.data(), Width(), Height(), RowBytes()};
}

// Remembers the port at construction and puts it back at destruction, however often SetPort is
// called in between. Nested savers unwind in reverse order.
stSavePort::stSavePort() : fSaved(tCurrentPort) {}
stSavePort::~stSavePort() { tCurrentPort = fSaved; }
TOffscreen* stSavePort::CurrentPort() { return tCurrentPort; }
void stSavePort::SetPort(TOffscreen* port) { tCurrentPort = port; }

// --- Availability ---------------------------------------------------------------------

bool PrivateIsQuickTimeAvailable(QuickTimeThreadData& record) {
  // Answers without the lock once the state is known. The test is repeated under the lock because
  // another thread may have finished the attempt while this one waited.
  if (record.status.load() != -1)
    return record.status.load() == 1;
  Tarvo::CMutexLocker hold(sQTInitMutex);
  if (record.status.load() != -1)
    return record.status.load() == 1;
  // Set before the attempt, so a failure stays recorded and later calls return false without
  // trying again.
  record.status = 0;
  // Entry kind 1, which IsQuickTimeAvailable gives the main thread's record, enters without a
  // version test. Any other kind needs an engine version of at least 0x06400000.
  if (record.entryKind == 1) {
    if (plat::movie::EnterMovies() == 0)
      record.status = 1;
  } else if (plat::movie::EngineVersion() > 0x063FFFFF && plat::movie::EnterMovies() == 0) {
    record.status = 1;
  }
  return record.status.load() == 1;
}

bool IsQuickTimeAvailable() {
  if (Tarvo::IsMainThread()) {
    {
      // The inner block releases the mutex before PrivateIsQuickTimeAvailable takes it again.
      Tarvo::CMutexLocker hold(sQTInitMutex);
      sMainThreadQTData.entryKind = 1;
    }
    return PrivateIsQuickTimeAvailable(sMainThreadQTData);
  }
  // Other threads get false until the main thread has made its own attempt. That attempt need not
  // have succeeded, as they then try with the one record they share.
  if (sMainThreadQTData.status.load() == -1)
    return false;
  return PrivateIsQuickTimeAvailable(sThumbnailingThreadQTData);
}

bool HasQuickTimeInitBeenAttempted() {
  Tarvo::CMutexLocker hold(sQTInitMutex);
  return sMainThreadQTData.status.load() != -1;
}

void ExitQuickTime() {
  Tarvo::CMutexLocker hold(sQTInitMutex);
  QuickTimeThreadData& record = Tarvo::IsMainThread() ? sMainThreadQTData : sThumbnailingThreadQTData;
  // Only a successful entry goes back to -1, so the next availability check enters again; a
  // recorded failure stays.
  if (record.status.load() == 1)
    record.status = -1; // leaving the library needs no call
}

plat::movie::OpenOptions MovieOptions() {
  plat::movie::OpenOptions options;
  // Only work off the main thread can be stopped by the global halt flag. The deadline applies to
  // both.
  if (!Tarvo::IsMainThread())
    options.halt = &KelvraCommon::GlobalHaltSignal::fHalted;
  options.deadlineSeconds = kMovieDeadlineSeconds;
  return options;
}

// --- Movies -------------------------------------------------------------------------------

bool OpenQTMovieFileUtility(Tarvo::CVolEntry& entry, Movie& movie) {
  if (!IsQuickTimeAvailable())
    return false;
  const std::string path = entry.Path().UTF8String();
  if (path.empty())
    return false;
  return plat::movie::Movie::OpenFile(path, MovieOptions(), movie) == plat::movie::kMovieNoErr && movie;
}

bool IsQTMedia(Tarvo::CVolEntry& entry, KelvraMediaFlags flags) {
  const Tarvo::CString nameExtension = entry.NameExtension();
  // These extensions are refused before the movie library is started or the file is examined.
  if (nameExtension.EqualsASCII("vmf") || nameExtension.EqualsASCII("vmv"))
    return false;
  if (!IsQuickTimeAvailable())
    return false;
  plat::fs::CatalogInfo info;
  if (plat::fs::GetCatalogInfo(entry.Ref(), plat::fs::kCatInfoFinderInfo, &info, nullptr, nullptr) == 0) {
    // The first four Finder info bytes are the file type, high byte first. 'MooV' is accepted at
    // once, even with kTimeBasedMediaOnly, so such a file's duration is not checked here.
    const uint32_t type = uint32_t(info.finderInfo[0]) << 24 | uint32_t(info.finderInfo[1]) << 16 |
                          uint32_t(info.finderInfo[2]) << 8 | info.finderInfo[3];
    if (type == FourCharCode("MooV"))
      return true;
  }
  const std::string path = entry.Path().UTF8String();
  if (path.empty())
    return false;
  const bool importer = plat::movie::HasImporter(path, MovieOptions());
  const std::string extension = LastSegmentExtension(path);
  // A "qt" extension is enough even when no importer claims the file.
  if (!importer && !EqualsIgnoringCase(extension, "qt"))
    return false;
  if (!(flags & kTimeBasedMediaOnly))
    return true;
  Movie movie;
  if (!OpenQTMovieFileUtility(entry, movie) || movie->Duration() <= 0)
    return false;
  // A GIF may be a still, so it counts as time-based only if some track has more than one sample.
  // Track numbers start at 1.
  if (!EqualsIgnoringCase(extension, "gif"))
    return true;
  for (int32_t track = 1; track <= movie->TrackCount(); ++track)
    if (movie->TrackHasMoreThanOneSample(track))
      return true;
  return false;
}

plat::Handle GetQTCompressedPict(const TOffscreen& pixmap) {
  const std::string jpeg = EncodeJPEG(pixmap);
  const std::string picture = plat::pict::MakeCompressedPicture(jpeg, pixmap.Width(), pixmap.Height());
  // Ten bytes or fewer count as no picture, and the null result lets the caller fall back to
  // another encoding.
  if (picture.size() <= 10)
    return nullptr;
  return HandleOf(picture);
}

plat::Handle GetPosterFrameFromQuickTime(Tarvo::CVolEntry& entry, long maxSize) {
  Movie movie;
  // IsQTMedia opens and drops a movie of its own, so the file is opened again here for the frame.
  if (!IsQuickTimeAvailable() || !IsQTMedia(entry, kTimeBasedMediaOnly) || !OpenQTMovieFileUtility(entry, movie))
    return nullptr;
  int32_t width = 0, height = 0;
  if (!movie->GetBox(width, height))
    return nullptr;

  // A poster time of 0 is taken as not set, and a frame further into the movie is used instead.
  int64_t poster = movie->PosterTime();
  if (poster == 0) {
    // The frame 45 steps into the video, or the first when it ends sooner.
    const int64_t stepped = movie->FrameTime(45);
    poster = stepped >= 0 ? stepped : 0;
  }

  // Scales the longer side down to maxSize and keeps the proportions; smaller movies are never
  // enlarged. With maxSize 200, 800 by 400 becomes 200 by 100. The other side is truncated, so
  // 2000 by 5 gives a height of 0, which the next check rejects.
  if (width > maxSize || height > maxSize) {
    const float size = float(maxSize);
    if (width > height) {
      height = int32_t(size / float(width) * float(height));
      width = int32_t(maxSize);
    } else {
      width = int32_t(size / float(height) * float(width));
      height = int32_t(maxSize);
    }
  }
  if (width <= 0 || height <= 0 || width > plat::movie::kMaxFrameSide || height > plat::movie::kMaxFrameSide)
    return nullptr;

  // The rectangle takes height before width, and both are narrowed to int16_t, so the range check
  // has to come first.
  TOffscreen world(plat::pict::Rect{0, 0, int16_t(height), int16_t(width)});
  if (!world.IsValid())
    return nullptr;
  world.LockPixels();
  const int32_t err = movie->RenderFrame(poster, width, height, world.BaseAddress(), world.RowBytes());
  plat::Handle picture = nullptr;
  if (err == plat::movie::kMovieNoErr) {
    picture = GetQTCompressedPict(world);
    if (!picture) // the movie's own picture of that frame
      picture = HandleOf(plat::pict::MakeDirectBitsPicture(world.BaseAddress(), width, height, world.RowBytes()));
  }
  // Both picture makers read the offscreen's memory, so it is unlocked only after they finish. A
  // failed render also passes through here and returns null.
  world.UnlockPixels();
  return picture;
}

// --- Old metadata resources ----------------------------------------------------------------

int32_t ClearObsoleteMacMetadataResources(Tarvo::FSRef& ref) {
  if (!Tarvo::IsMainThread())
    return -1;
  int16_t open = -1;
  // Opens the fork for writing only to learn whether that is allowed, then closes it. A file that
  // can't be changed returns its error before anything is read.
  if (int16_t err = plat::fs::OpenFork(ref, true, plat::fs::kRdWrPerm, open))
    return err;
  plat::fs::CloseFork(open);
  std::string fork;
  if (int16_t err = ReadWholeResourceFork(ref, fork))
    return err;
  if (fork.empty())
    return plat::fs::kEofErr;
  // Parsed only as a test that the bytes form a resource map; the edit below works on the raw
  // string.
  ResourceFile check;
  if (!check.Parse(fork))
    return -199; // not a resource map
  // When nothing was cleared the file is left unwritten and the result is 0, the same as after a
  // successful write.
  if (!ClearObsoleteResourcesInFork(fork))
    return 0;
  return WriteWholeResourceFork(ref, fork);
}

} // namespace Velmira
