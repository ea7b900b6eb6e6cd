//===- core/services/RenditionHelpers.cpp - Pixels of files for core jobs --===//

#include "core/services/RenditionHelpers.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/services/CoreSettings.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/pixels/Resize.h"
#include "framework/support/CException.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/runtime/WaitAWhile.h"

namespace KelvraCore {

namespace {

// Raw files render at least this large, so the converter's output keeps
// its quality when scaled down.
constexpr unsigned long kMinimumRawRenderSize = 512;
constexpr long kMemFullErr = -108;

std::atomic<bool> gRenditionHelpersTracking{false};
std::atomic<PerformanceStatistics*> gStatistics{nullptr};
std::atomic<Tarvo::CMutex*> gStatisticsMutex{nullptr};

double Now() { return Tarvo::CSystemTime::Now().Seconds(); }

/// Runs f on the record under its mutex, when one exists.
template <typename F> void WithStatistics(F&& f) {
  PerformanceStatistics* record = gStatistics.load();
  Tarvo::CMutex* mutex = gStatisticsMutex.load();
  if (record == nullptr || mutex == nullptr)
    return;
  Tarvo::CMutexLocker lock(*mutex);
  f(*record);
}

void CountDraft(double seconds) {
  WithStatistics([&](PerformanceStatistics& s) {
    ++s.draftCount;
    s.draftSeconds += seconds;
  });
}

void CountProof(double seconds) {
  WithStatistics([&](PerformanceStatistics& s) {
    ++s.proofCount;
    s.proofSeconds += seconds;
  });
}

bool IsSupportLibraryHandler(Velmira::FBFileFormat* handler) {
  return handler != nullptr && handler == Velmira::TessalineLibFormat::Instance().get();
}

Velmira::PixelsPtr ProofFromFile(Velmira::FBFileFormat* handler, const ZFileSpec& file, unsigned long size,
                                 Velmira::ThumbnailMetaInfo& info, bool& needsQuickTime) {
  if (auto make = GetFormatLibraryCalls().makeProofFromFile)
    return make(handler, file, size, info, needsQuickTime);
  return handler ? handler->ReadFile(file, long(size), info) : Velmira::PixelsPtr();
}

} // namespace

// Renditions ------------------------------------------------------------------

Velmira::PixelsPtr MakeProofPixels(Velmira::FBFileFormat* handler, const ZFileSpec& file, unsigned long size,
                                   Velmira::ThumbnailMetaInfo& info) {
  const bool tracking = IsTrackingPerformance();
  const double start = tracking ? Now() : 0;

  unsigned long renderSize = size;
  if (handler != nullptr && handler == GetGloamFormat() && size < kMinimumRawRenderSize)
    renderSize = kMinimumRawRenderSize;
  if (IsSupportLibraryHandler(handler))
    EnsureSupportLibraryStarted();

  Velmira::PixelsPtr pixels;
  bool needsQuickTime = false;
  try {
    pixels = ProofFromFile(handler, file, renderSize, info, needsQuickTime);
  } catch (const Tarvo::CSystemError& error) {
    if (error.Code() == kMemFullErr)
      PostAppMessage(kAppMessageOutOfMemory);
    pixels.reset();
  }

  if (!pixels && needsQuickTime) {
    if (Tarvo::IsMainThread()) {
      if (auto make = GetFormatLibraryCalls().makeFromQuickTime)
        pixels = make(file, long(size));
    } else if (KelvraController* controller = GetKelvraController()) {
      MainThreadPixelRequest request;
      request.kind = MainThreadPixelRequest::kMakeWithMediaLibrary;
      request.file = file;
      controller->RunOnMainThread(request);
      pixels = request.result;
    }
  }

  if (pixels && size > 0) {
    const uint32_t longest = uint32_t(std::min<unsigned long>(size, UINT32_MAX));
    if (Velmira::PixelsPtr resized = pixels->Resize(longest, Velmira::kBicubic))
      pixels = resized;
  }
  if (!pixels)
    return pixels;
  if (tracking)
    CountProof(Now() - start);
  return pixels;
}

Velmira::PixelsPtr MakeDraftPixels(Velmira::FBFileFormat* handler, const ZFileSpec& file,
                                   Velmira::ThumbnailMetaInfo& info) {
  const bool tracking = IsTrackingPerformance();
  const double start = tracking ? Now() : 0;
  Velmira::PixelsPtr pixels;
  if (auto make = GetFormatLibraryCalls().makeDraftFromFile)
    pixels = make(handler, file, info);
  else if (handler != nullptr)
    pixels = handler->ReadDraftThumbnail(file, info);
  if (pixels)
    pixels->draft = true;
  if (pixels && tracking)
    CountDraft(Now() - start);
  return pixels;
}

void EnsureQuickTimeInitialised() {
  const FormatLibraryCalls& calls = GetFormatLibraryCalls();
  auto attempted = [&] { return calls.hasQuickTimeInitBeenAttempted == nullptr || calls.hasQuickTimeInitBeenAttempted(); };
  if (attempted())
    return;
  if (Tarvo::IsMainThread()) {
    if (calls.isQuickTimeAvailable)
      calls.isQuickTimeAvailable();
    return;
  }
  if (!PostAppMessage(kAppMessageStartMediaLibrary))
    return;
  // The main thread may itself be halting the workers and waiting for this
  // one: a halt or shutdown ends the wait.
  while (!attempted()) {
    if (IsHaltRequested())
      throw Tarvo::CAbort(true, false);
    KelvraCommon::WaitAWhile(10, nullptr);
  }
}

void EnsureSupportLibraryStarted() {
  const FormatLibraryCalls& calls = GetFormatLibraryCalls();
  if (calls.isSupportLibraryStarted == nullptr || calls.isSupportLibraryStarted())
    return;
  if (Tarvo::IsMainThread()) {
    if (calls.initializeSupportLibrary)
      calls.initializeSupportLibrary();
    return;
  }
  if (!PostAppMessage(kAppMessageStartSupportLibrary))
    return;
  throw Tarvo::CAbort(true, false);
}

bool GetExtraImageInfo(Velmira::FBFileFormat* handler, ZFileSpec& file, unsigned long& width,
                       unsigned long& height, Tarvo::CString& profileName, Velmira::ColorSpace& mode,
                       long& bitsPerChannel, long& resolution) {
  if (handler == nullptr)
    return false;
  if (IsSupportLibraryHandler(handler))
    EnsureSupportLibraryStarted();
  return handler->GetExtraImageInfo(file, width, height, profileName, mode, bitsPerChannel, resolution);
}

// Performance statistics -------------------------------------------------------------

void SetTrackingPerformance(bool on) {
  if (on == gRenditionHelpersTracking.load())
    return;
  if (on && gStatistics.load() == nullptr) {
    auto* record = new PerformanceStatistics;
    std::memset(record, 0, sizeof *record);
    gStatisticsMutex.store(new Tarvo::CMutex);
    gStatistics.store(record);
  }
  gRenditionHelpersTracking.store(on);
}

bool IsTrackingPerformance() { return gRenditionHelpersTracking.load(); }

void AddTiming(int32_t kind, double seconds, uint64_t bytes) {
  if (!IsTrackingPerformance())
    return;
  WithStatistics([&](PerformanceStatistics& s) {
    switch (kind) {
    case kTimingMetadata:
      ++s.metadataCount;
      s.metadataSeconds += seconds;
      break;
    case kTimingDbInsert:
      ++s.dbInserts;
      s.dbInsertSeconds += seconds;
      break;
    case kTimingDbUpdate:
      ++s.dbUpdates;
      s.dbUpdateSeconds += seconds;
      break;
    case kTimingBlobWrite:
      ++s.blobsWritten;
      s.blobWriteSeconds += seconds;
      s.blobBytesWritten += bytes;
      break;
    case kTimingBlobRead:
      ++s.blobsRead;
      s.blobReadSeconds += seconds;
      s.blobBytesRead += bytes;
      break;
    case kTimingThumbCompress:
      ++s.thumbsCompressed;
      s.compressSeconds += seconds;
      s.compressedBytes += bytes;
      break;
    case kTimingThumbDecompress:
      ++s.thumbsDecompressed;
      s.decompressSeconds += seconds;
      s.decompressedBytes += bytes;
      break;
    default:
      break;
    }
  });
}

void GetPerformanceData(PerformanceStatistics& destination) {
  if (!IsTrackingPerformance())
    return;
  WithStatistics([&](PerformanceStatistics& s) { destination = s; });
}

void ResetPerformanceStatistics(uint32_t flags) {
  WithStatistics([&](PerformanceStatistics& s) {
    if (flags & 4) {
      s.dbInserts = s.dbUpdates = s.blobsWritten = s.blobsRead = s.thumbsCompressed = s.thumbsDecompressed = 0;
      s.dbInsertSeconds = s.dbUpdateSeconds = s.blobWriteSeconds = s.blobReadSeconds = s.compressSeconds =
          s.decompressSeconds = 0;
      s.blobBytesWritten = s.blobBytesRead = s.compressedBytes = s.decompressedBytes = 0;
    }
    if (flags & 2) {
      s.metadataCount = 0;
      s.metadataSeconds = 0;
    }
    if (flags & 1) {
      s.draftCount = s.proofCount = 0;
      s.draftSeconds = s.proofSeconds = 0;
    }
  });
}

bool TimeRendition(const Tarvo::CString& path, int32_t mode, unsigned long size, double& seconds) {
  const ZFileSpec file(path);
  Velmira::FBFileFormat* handler = Velmira::FileFormatManager::GetBestFormatForFile(
      file, GetFirstNonRawHandling() != 0, GetSecondNonRawHandling() != 0, nullptr);
  if (handler == nullptr)
    return false;
  Velmira::ThumbnailMetaInfo info;
  const double start = Now();
  Velmira::PixelsPtr pixels;
  if (mode != 0) {
    pixels = MakeProofPixels(handler, file, size, info);
  } else {
    pixels = MakeDraftPixels(handler, file, info);
    if (pixels) {
      if (Velmira::PixelsPtr resized = pixels->Resize(256, Velmira::kBilinear))
        pixels = resized;
    }
  }
  seconds = Now() - start;
  if (IsTrackingPerformance()) {
    if (mode == 0)
      CountDraft(seconds);
    else if (mode == 1)
      CountProof(seconds);
  }
  return bool(pixels);
}

void LogPerformanceStatistics() {
  PerformanceStatistics s;
  std::memset(&s, 0, sizeof s);
  WithStatistics([&](PerformanceStatistics& record) { s = record; });
  using KelvraCommon::LogFloat;
  using KelvraCommon::LogString;
  LogString("Number of proof files processed successfully = %d, time taken = %f", s.proofCount, s.proofSeconds);
  LogString("Number of draft files processed successfully = %d, time taken = %f", s.draftCount, s.draftSeconds);
  LogString("Number of files with metadata processed successfully = %d, time taken = %f", s.metadataCount,
            s.metadataSeconds);
  if (s.proofCount > 0)
    LogFloat(Tarvo::CString("ThumbnailGeneration"), float(s.proofSeconds / s.proofCount));
  if (s.draftCount > 0)
    LogFloat(Tarvo::CString("DraftGeneration"), float(s.draftSeconds / s.draftCount));
  if (s.metadataCount > 0)
    LogFloat(Tarvo::CString("MetadataExtractTime"), float(s.metadataSeconds / s.metadataCount));
  // Averages of bytes are whole numbers, printed as floating values.
  auto bytesPer = [](uint64_t bytes, int32_t count) { return double(bytes / uint64_t(count)); };
  if (s.dbInserts > 0)
    LogString("Number of database records inserted successfully = %d, avg time taken = %f", s.dbInserts,
              s.dbInsertSeconds / s.dbInserts);
  if (s.dbUpdates > 0)
    LogString("Number of database records updated successfully = %d, avg time taken = %f", s.dbUpdates,
              s.dbUpdateSeconds / s.dbUpdates);
  if (s.blobsWritten > 0)
    LogString("Number of database blobs updated successfully = %d, avg time taken = %f, avg bytes per blob = %f",
              s.blobsWritten, s.blobWriteSeconds / s.blobsWritten, bytesPer(s.blobBytesWritten, s.blobsWritten));
  if (s.blobsRead > 0)
    LogString("Number of database blobs loaded successfully = %d, avg time taken = %f, avg bytes per blob = %f",
              s.blobsRead, s.blobReadSeconds / s.blobsRead, bytesPer(s.blobBytesRead, s.blobsRead));
  if (s.thumbsCompressed > 0)
    LogString("Number of thumbs compressed for storage = %d, avg time taken = %f, avg bytes per thumb = %f",
              s.thumbsCompressed, s.compressSeconds / s.thumbsCompressed,
              bytesPer(s.compressedBytes, s.thumbsCompressed));
  if (s.thumbsDecompressed > 0)
    LogString("Number of thumbs decompressed for storage = %d, avg time taken = %f, avg bytes per thumb = %f",
              s.thumbsDecompressed, s.decompressSeconds / s.thumbsDecompressed,
              bytesPer(s.decompressedBytes, s.thumbsDecompressed));
}

void DeletePerformanceStatistics() {
  gRenditionHelpersTracking.store(false);
  delete gStatistics.exchange(nullptr);
  delete gStatisticsMutex.exchange(nullptr);
}

} // namespace KelvraCore
