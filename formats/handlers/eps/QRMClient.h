//===- formats/handlers/eps/QRMClient.h - Drawing PostScript in a child ---===//
//
// The graphics layer the EPS handler draws through. Its objects stand for
// these:
//
//   ZIBPositionableStream   an unlinked temporary file (the recording
//                           and, after playback, the raster)
//   CQRMColorProfile        a colour profile kept as ICC bytes, written to
//                           a file for the interpreter
//   CQRMColorConvertOptions default profiles of the families 0 grey, 1 RGB
//                           and 2 CMYK, handed to Ghostscript as its
//                           default grey, RGB and CMYK profiles (Lab, 3,
//                           has no counterpart and is ignored)
//   CQRMPort                a display-list port: what to play (the
//                           PostScript section of a file) and how (box,
//                           raster size, profiles), played by running
//                           Ghostscript in a child process into the
//                           port's stream
//   CQRMImage               the raster the child left in the stream, read
//                           in strips of rows
//
// Ghostscript never runs in this process. It is started with an argument
// vector (no shell) and -dSAFER, reads the PostScript from its standard
// input, writes one binary PPM of the asked size to its standard output
// (the stream), and runs in an empty private folder under the limits of
// one drawing (formats/handlers/ChildLimits.h: address space, processor
// seconds and output size for that file and raster, set in the child
// before it runs), drawing in bands past kMaxPageBitmapBytes. It is ended
// by its pid after kTimeLimit seconds or when the progress answers stop,
// and always reaped.
//
// These classes are the EPS handler's own, kept in the glue's namespace
// beside it, and they hold no library objects: the image-block host's
// graphics manager and font engine (platform/zib/PlatQRM.h, PlatTY.h),
// which parsing plug-ins draw through by way of the client glue
// (formats/pluginhost/ZIBClient.h), do not interpret PostScript, so the
// EPS handler keeps Ghostscript behind the same names.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_EPS_QRMCLIENT_H
#define FORMATS_HANDLERS_EPS_QRMCLIENT_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmira {
class ColorProfile;
}

namespace ZIB_T_MT {

/// An unlinked temporary file with a reference count.
class ZIBPositionableStream {
public:
  /// A new stream in folder with one reference; null when none can be made.
  static ZIBPositionableStream* Create(const std::string& folder);
  void AddRef() { ++fRefs; }
  void Release();
  int Descriptor() const { return fFd; }
  /// Bytes at an offset; answers how many were read.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
  uint64_t Length() const;

private:
  explicit ZIBPositionableStream(int fd) : fFd(fd) {}
  ~ZIBPositionableStream();
  int fFd;
  std::atomic<int> fRefs{1};
};

/// Holds a reference to a stream for its life.
class CZIBPositionableStream {
public:
  explicit CZIBPositionableStream(ZIBPositionableStream* stream);
  ~CZIBPositionableStream();
  CZIBPositionableStream(const CZIBPositionableStream&) = delete;
  CZIBPositionableStream& operator=(const CZIBPositionableStream&) = delete;
  ZIBPositionableStream* Get() const { return fStream; }

private:
  ZIBPositionableStream* fStream;
};

using QRMColorSpaceFamily = int32_t;

class CQRMColorProfile {
public:
  /// The profile's ICC bytes; empty for the null profile. Intent,
  /// black-point state and flag are kept for the interpreter's defaults.
  CQRMColorProfile(int32_t intent, const Velmira::ColorProfile& profile, int32_t blackPoint, bool flag);
  bool IsNull() const { return fICC.empty(); }
  const std::vector<uint8_t>& ICC() const { return fICC; }

private:
  std::vector<uint8_t> fICC;
  int32_t fIntent;
};

class CQRMColorConvertOptions {
public:
  /// 0 grey, 1 RGB, 2 CMYK; other families do nothing.
  void SetDefaultProfile(QRMColorSpaceFamily family, const CQRMColorProfile& profile);
  /// The interpreter's options naming the profiles, written as files into
  /// folder. A profile that cannot be written is left out.
  std::vector<std::string> InterpreterOptions(const std::string& folder) const;
  /// The option key of a family; null when it has none.
  static const char* Key(QRMColorSpaceFamily family);

private:
  std::map<int32_t, std::vector<uint8_t>> fProfiles;
};

/// What stops a playback: true = stop.
using ProgressProc = std::function<bool()>;

/// A display-list port: the recording to play and its playback settings.
class CQRMPort {
public:
  /// Records into (and plays back into) stream.
  explicit CQRMPort(ZIBPositionableStream* stream);
  ~CQRMPort();
  CQRMPort(const CQRMPort&) = delete;
  CQRMPort& operator=(const CQRMPort&) = delete;

  /// The PostScript to play: length bytes of the open file at offset (the
  /// port keeps its own descriptor).
  bool Record(int fd, uint64_t offset, uint64_t length);
  /// Plays the recording into a width × height raster in the stream, the
  /// box (points) filling it. 0, or a negative error: -1 no interpreter
  /// or child, -2 stopped by its limits (processor, time), -3 no raster,
  /// -4 stopped by the progress.
  int32_t Play(int32_t width, int32_t height, float left, float bottom, float right, float top,
               const CQRMColorConvertOptions& options, const ProgressProc& progress);
  ZIBPositionableStream* Stream() const { return fStream.Get(); }

private:
  CZIBPositionableStream fStream;
  int fSource = -1;
  uint64_t fOffset = 0, fLength = 0;
};

/// The raster a playback left in a stream: a binary PPM.
class CQRMImage {
public:
  /// Reads the header; IsValid() false when it is not a W × H, 8-bit PPM.
  CQRMImage(ZIBPositionableStream* stream, int32_t width, int32_t height);
  bool IsValid() const { return fValid; }
  /// Of the rows ReadRows gives: the asked width.
  int32_t RowBytes() const { return fAskedWidth * 3; }
  /// Rows [first, first + count) of the asked size into buffer, cut or
  /// padded with white; false when the stream ends early.
  bool ReadRows(int32_t first, int32_t count, uint8_t* buffer) const;

private:
  ZIBPositionableStream* fStream;
  int32_t fWidth, fHeight; // of the raster in the stream
  int32_t fAskedWidth = 0, fAskedHeight = 0;
  uint64_t fDataOffset = 0;
  bool fValid = false;
};

/// Parses a binary PPM header (comments allowed); the offset of the first
/// sample, or 0 when the header is not one of width × height at 255.
uint64_t ParsePPMHeader(const uint8_t* data, size_t size, int32_t& width, int32_t& height);

/// The seconds a playback may take (tests shorten it); 30 by default.
void SetPlaybackTimeLimit(double seconds);
/// The interpreter's program; "gs" found on PATH unless set (tests).
void SetInterpreterPath(const std::string& path);
/// Whether the interpreter's program exists and may be run.
bool InterpreterAvailable();

} // namespace ZIB_T_MT

#endif
