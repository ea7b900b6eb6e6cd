//===- core/services/RenditionHelpers.h - Pixels of files for core jobs ----===//
//
// Every core job that needs pixels of a file asks here: proof pixels (a
// rendition at a requested size) and draft pixels (the handler's quick
// rendition). On top of the format library these add three rules: raw
// files render at 512 pixels or more and are handed back at the size
// asked; media that only the main thread can open are made there through
// the controller's main-thread request; and the two libraries that must
// start on the main thread are started there first.
//
// The same helpers feed the optional performance statistics: counts,
// times and byte totals of renditions, metadata extractions, database
// writes and thumbnail compression, switched on at start-up or by
// scripting and written to the program log at core shutdown.
//
// Threads: the helpers keep no state and run on any thread. The statistics
// record changes and is copied under its mutex; the tracking flag is an
// atomic read without it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_RENDITIONHELPERS_H
#define CORE_SERVICES_RENDITIONHELPERS_H

#include <cstdint>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

class ZFileSpec;

namespace Velmira {
class FBFileFormat;
struct ThumbnailMetaInfo;
} // namespace Velmira

namespace KelvraCore {

// Renditions -------------------------------------------------------------------
/// A rendition at size (longest side), or empty. Raw files render at 512
/// at least; out of memory posts application message 7. May throw
/// Tarvo::CAbort (support library not started, or a main-thread request
/// given up on a halt).
Velmira::PixelsPtr MakeProofPixels(Velmira::FBFileFormat* handler, const ZFileSpec& file, unsigned long size,
                                   Velmira::ThumbnailMetaInfo& info);
Velmira::PixelsPtr MakeDraftPixels(Velmira::FBFileFormat* handler, const ZFileSpec& file,
                                   Velmira::ThumbnailMetaInfo& info);
/// Makes sure the media library's start has been attempted. On a worker it
/// asks the main thread (message 12) and waits in 10 ms steps; a halt or
/// shutdown ends the wait with Tarvo::CAbort.
void EnsureQuickTimeInitialised();
/// Makes sure the support library runs. On a worker it asks the main
/// thread (message 13) and gives up with Tarvo::CAbort.
void EnsureSupportLibraryStarted();
/// The handler's own GetExtraImageInfo, after starting the support library
/// for the image editor's documents.
bool GetExtraImageInfo(Velmira::FBFileFormat* handler, ZFileSpec& file, unsigned long& width,
                       unsigned long& height, Tarvo::CString& profileName, Velmira::ColorSpace& mode,
                       long& bitsPerChannel, long& resolution);

// Performance statistics ------------------------------------------------------------
struct PerformanceStatistics {
  int32_t draftCount;
  int32_t proofCount;
  double draftSeconds;
  double proofSeconds;
  int32_t metadataCount;
  double metadataSeconds;
  int32_t dbInserts;
  int32_t dbUpdates;
  int32_t blobsWritten;
  int32_t blobsRead;
  int32_t thumbsCompressed;
  int32_t thumbsDecompressed;
  double dbInsertSeconds;
  double dbUpdateSeconds;
  double blobWriteSeconds;
  double blobReadSeconds;
  double compressSeconds;
  double decompressSeconds;
  uint64_t blobBytesWritten;
  uint64_t blobBytesRead;
  uint64_t compressedBytes;
  uint64_t decompressedBytes;
};

/// Kinds of AddTiming.
enum TimingKind : int32_t {
  kTimingMetadata = 0,
  kTimingDbInsert = 1,
  kTimingDbUpdate = 2,
  kTimingBlobWrite = 3,
  kTimingBlobRead = 4,
  kTimingThumbCompress = 5,
  kTimingThumbDecompress = 6,
};

/// Switching on makes the zero-filled record the first time; switching off
/// keeps it.
void SetTrackingPerformance(bool on);
bool IsTrackingPerformance();
/// Counts one event of the kind with its seconds (and bytes for 3 to 6);
/// other kinds, or tracking off, change nothing.
void AddTiming(int32_t kind, double seconds, uint64_t bytes);
/// Copies the record when tracking; otherwise leaves destination as is.
void GetPerformanceData(PerformanceStatistics& destination);
/// Flags: 4 the database, blob and thumbnail figures, 2 the metadata
/// figures, 1 the draft and proof figures.
void ResetPerformanceStatistics(uint32_t flags);
/// Times one rendition of the file at path: mode 0 a draft (resized to
/// 256), other modes proof pixels at size. False when no handler serves
/// the file (seconds untouched) or nothing was made.
bool TimeRendition(const Tarvo::CString& path, int32_t mode, unsigned long size, double& seconds);
/// Writes the report to the program log.
void LogPerformanceStatistics();
/// Core shutdown: deletes the record and its mutex.
void DeletePerformanceStatistics();

} // namespace KelvraCore

#endif
