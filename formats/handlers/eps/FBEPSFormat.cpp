//===- formats/handlers/eps/FBEPSFormat.cpp - The EPS handler -------------===//

#include "formats/handlers/eps/FBEPSFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/StoppedFiles.h"
#include "formats/handlers/eps/DSCReader.h"
#include "formats/handlers/eps/QRMClient.h"
#include "formats/pixels/ThumbPixels.h"
#include "framework/support/CBlock.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/xmp/XMPTypes.h"

using ZIB_T_MT::CQRMColorConvertOptions;
using ZIB_T_MT::CQRMColorProfile;
using ZIB_T_MT::CQRMImage;
using ZIB_T_MT::CQRMPort;
using ZIB_T_MT::ZIBPositionableStream;

namespace Velmira {

namespace {

// Draws EPS files into RGB thumbnails. ReadFile calls DoParse, which starts the engine, reads the
// structuring comments, records the PostScript section into a display-list port, settles the size
// and has AddDisplayListLayer play the port into the pixel buffer. The ports live in one map under
// sPortsLock, and the start state is under sEPSInitMutex; Shutdown takes both, sEPSInitMutex
// first. Failures come back as false or an empty pointer, except a library start that threw: it
// travels as a thrown bool through DoParse and ReadFile, while CanParse answers false.
Tarvo::CMutex sEPSInitMutex;
bool sZqjStarted = false; // under sEPSInitMutex

std::mutex sPortsLock; // guards sDisplayListPorts
// Maps the pointer handed out to the owner of the port. The map is allocated once and never
// destroyed, so it still exists while other static objects are torn down. Hold sPortsLock while
// using the result.
std::map<CQRMPort*, std::unique_ptr<CQRMPort>>& DisplayListPorts() {
  static auto* ports = new std::map<CQRMPort*, std::unique_ptr<CQRMPort>>;
  return *ports;
}

// The profile state describes the last file read on each thread.
thread_local bool tHasColorProfile = false;
thread_local ColorProfile tProfile;

// An error of GetFullPath becomes an empty string, which the callers treat as failure.
std::string PathOf(const ZFileSpec& spec) {
  Tarvo::CString path;
  return spec.GetFullPath(path, true, true, false) == 0 ? path.UTF8String() : std::string();
}

/// Stops a playback on a worker thread while the program halts.
bool KVProgressUpdate() { return !Tarvo::IsMainThread() && KelvraCommon::GlobalHaltSignal::fHalted.load(); }

/// Owns what a parse makes and releases it in order whatever happens.
struct ParseResources {
  // The defaults mean "not made yet", so an early return at any stage of DoParse releases just
  // what exists by then.
  ZIBPositionableStream* stream = nullptr;
  QRMPort* port = nullptr;
  int fd = -1;
  ~ParseResources() {
    if (fd >= 0)
      ::close(fd);
    if (stream)
      stream->Release();
    FBEPSFormat::DisposeDisplayListPort(port);
  }
};

} // namespace

// --- Start and stop -------------------------------------------------------------------------

bool EnsureZqjStarted() {
  // Held during the whole start, so a second thread waits for the outcome instead of starting the
  // libraries as well.
  Tarvo::CMutexLocker lock(sEPSInitMutex);
  // Only success is remembered. While no interpreter is found, each call goes through the start
  // below again.
  if (sZqjStarted)
    return true;
  try {
    InitializeQRMLib();
    InitializeTyphal();
    if (GetFormatEngineProcs().InitializeTovikRasterExpress)
      GetFormatEngineProcs().InitializeTovikRasterExpress();
  } catch (...) {
    // Any exception of the start is replaced by a bool, the one type DoParse passes on to its
    // caller.
    throw false;
  }
  // The interpreter is a program of the system: started means found.
  sZqjStarted = ZIB_T_MT::InterpreterAvailable();
  return sZqjStarted;
}

// No parse may be running: the ports still in the map are destroyed here, and pointers to them
// become invalid. Disposing of such a pointer afterwards does nothing, since it is no longer
// found. The next parse starts the engine again.
void FBEPSFormat::Shutdown() {
  Tarvo::CMutexLocker lock(sEPSInitMutex);
  sZqjStarted = false;
  std::lock_guard<std::mutex> guard(sPortsLock);
  DisplayListPorts().clear();
}

// --- The handler ------------------------------------------------------------------------------

FBEPSFormat::FBEPSFormat() {
  priority = 0;
  AddType(FourCharCode("EPS "));
  for (const char* extension : {"EPS", "EPSF", "FN", "FN3", "FN4", "FN5", "FN6", "FN7", "FN8", "PS"})
    AddExtension(extension);
}

// The one instance is made on first use, and the language guarantees this happens once even with
// several threads.
FBFileFormatPtr FBEPSFormat::Instance() {
  static const FBFileFormatPtr sInstance(new FBEPSFormat);
  return sInstance;
}

void FBEPSFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

Tarvo::CString FBEPSFormat::GetName() const {
  return Tarvo::CString("$$$/Kelvra/FileKind/KV_EPS=EPS document").ConvertZString();
}

// Has to be asked on the thread that ran ReadFile, because the flag is thread-local.
bool FBEPSFormat::HasColorProfile() { return tHasColorProfile; }

void FBEPSFormat::GetColorProfile(ColorProfile& profile) {
  profile = tProfile;
}

bool FBEPSFormat::FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                             const Tarvo::CString& extension) {
  // The type and extension test comes first, so files of other kinds are not opened.
  return CanTryToOpenFile(creator, type, extension) && CanParse(spec);
}

// True means the engine is available and the header comments were recognised. The PostScript
// itself is not run, so drawing the file can still fail.
bool FBEPSFormat::CanParse(const ZFileSpec& spec) {
  try {
    if (!EnsureZqjStarted())
      return false;
    DSCInfo info;
    const std::string path = PathOf(spec);
    return !path.empty() && DSCReader::ReadFile(path, info);
  } catch (...) {
    return false;
  }
}

ZIBPositionableStream* FBEPSFormat::CreateVMBackedZIBStream() { return ZIBPositionableStream::Create(std::string()); }

// The map keeps the ownership and the caller gets a plain pointer, to be given back through
// DisposeDisplayListPort.
QRMPort* FBEPSFormat::QRMNewDisplayListPort(ZIBPositionableStream* stream) {
  if (stream == nullptr)
    return nullptr;
  auto port = std::make_unique<CQRMPort>(stream);
  // Taken before the move, which leaves port empty.
  CQRMPort* key = port.get();
  std::lock_guard<std::mutex> guard(sPortsLock);
  DisplayListPorts()[key] = std::move(port);
  return key;
}

void FBEPSFormat::DisposeDisplayListPort(QRMPort* port) {
  if (port == nullptr)
    return;
  // Declared outside the locked block, so the port is destroyed after the lock is released and
  // other threads do not wait for it.
  std::unique_ptr<CQRMPort> owned;
  {
    std::lock_guard<std::mutex> guard(sPortsLock);
    auto found = DisplayListPorts().find(port);
    // A pointer that is not in the map, for instance one already disposed of, is ignored.
    if (found == DisplayListPorts().end())
      return;
    owned = std::move(found->second);
    DisplayListPorts().erase(found);
  }
}

size_t FBEPSFormat::DisplayListPortCount() {
  std::lock_guard<std::mutex> guard(sPortsLock);
  return DisplayListPorts().size();
}

// Answers 0 when the drawing is in the buffer, -1 when nothing could be drawn and -2 when limits
// stopped the playback. Another value means the halt cut it short and the buffer is white.
int32_t FBEPSFormat::AddDisplayListLayer(ThumbPixels* thumbPixels, long width, long height, float left,
                                         float bottom, float right, float top, QRMPort* port) {
  if (port == nullptr || thumbPixels == nullptr)
    return -1;
  CQRMColorConvertOptions options;
  // There may be no colour state, and empty profiles are passed then.
  const auto state = ColorState::ConstInstance();
  CQRMColorProfile rgb(0, state ? state->GetWorkingRGBProfile() : ColorProfile(), 0, false);
  CQRMColorProfile cmyk(0, state ? state->GetWorkingCMYKProfile() : ColorProfile(), 0, false);
  CQRMColorProfile gray(0, state ? state->GetWorkingGrayProfile() : ColorProfile(), 0, false);
  // The first argument names the kind of colour the profile is the default for: 0 gray, 1 RGB, 2
  // CMYK.
  options.SetDefaultProfile(2, cmyk);
  options.SetDefaultProfile(1, rgb);
  options.SetDefaultProfile(0, gray);

  const int32_t w = int32_t(width), h = int32_t(height);
  const int32_t played = port->Play(w, h, left, bottom, right, top, options, &KVProgressUpdate);
  if (played == -2)
    return -2; // stopped by its limits: nothing is set
  // Play leaves its result in the port's stream, so the image can be looked at only after it.
  CQRMImage image(port->Stream(), w, h);
  if (played == 0 && !image.IsValid())
    return -1; // the interpreter gave up on the file: nothing was drawn
  // Done only after the refusals above, which therefore leave the caller's buffer as it was.
  thumbPixels->SetPixelInfo(w, h, 3, kRGB);
  if (played != 0 || !image.IsValid()) {
    // Stopped by the halt: the buffer stays white.
    for (ChannelIndex k = 0; k < 3; ++k)
      if (uint8_t* plane = thumbPixels->Plane(k))
        std::memset(plane, 0xFF, size_t(thumbPixels->PlaneBytes()));
    return played;
  }
  // Rows are moved in strips, so the temporary buffer does not grow with the height. A height of
  // 150 is read as 64, 64 and 22 rows.
  const int32_t strip = 64;
  std::vector<uint8_t> rows(size_t(image.RowBytes()) * strip);
  for (int32_t y = 0; y < h; y += strip) {
    const int32_t n = std::min(strip, h - y);
    image.ReadRows(y, n, rows.data());
    const Tarvo::CRectL rect(0, y, w, y + n);
    // The rows hold three interleaved bytes per pixel: channel k starts at byte k and advances by
    // 3.
    for (ChannelIndex k = 0; k < 3; ++k)
      thumbPixels->SetChannelTile(k, rect, rows.data() + k, image.RowBytes(), 3, false);
  }
  return 0;
}

// Reads a TIFF-style fraction as whole dots per inch: "720000/10000" gives 72. Zero stands for a
// value that is missing or unusable.
int32_t ParseResolution(const Tarvo::CString& value, const Tarvo::CString& unit) {
  const std::string text = value.UTF8String();
  if (text.empty())
    return 0;
  const std::string unitText = unit.UTF8String();
  // TIFF unit 3 is the centimetre, so "300/1" with that unit becomes 762 per inch. Any other unit,
  // or none, is taken as inches.
  const float factor = !unitText.empty() && unitText == "3" ? 2.54f : 1.0f;
  const size_t slash = text.find('/');
  // A plain number without a slash, such as "300", is not accepted.
  if (slash == std::string::npos)
    return 0;
  const long long numerator = std::strtoll(text.substr(0, slash).c_str(), nullptr, 10);
  const long long denominator = std::strtoll(text.substr(slash + 1).c_str(), nullptr, 10);
  const float ratio = denominator != 0 ? float(numerator) / float(denominator) : 0.0f;
  const float result = factor * ratio;
  // Tested before the cast, because converting a float outside the range of int32_t is undefined.
  if (!(result > -2147483648.0f && result < 2147483648.0f))
    return 0;
  return int32_t(result);
}

void EPSRenderSize(float left, float bottom, float right, float top, const TXMPMeta<std::string>* xmp,
                   int32_t& width, int32_t& height) {
  // Rounds halves up, so 612.5 becomes 613. A value outside the int32_t range, or NaN, which the
  // negated comparison catches, becomes 0, and DoParse refuses a size below 1.
  auto round = [](float v) {
    const double d = double(v) + 0.5;
    return d >= 2147483647.0 || !(d > -2147483648.0) ? 0 : int32_t(d);
  };
  // The starting point is one pixel per point, which stays in force when no usable resolution
  // follows.
  width = round(right - left);
  height = round(top - bottom);
  if (xmp == nullptr)
    return;
  std::string xRes, yRes, unit;
  // A missing property leaves its string empty, and ParseResolution then answers 0.
  try {
    xmp->GetProperty(kXMP_NS_TIFF, "XResolution", &xRes, nullptr);
    xmp->GetProperty(kXMP_NS_TIFF, "YResolution", &yRes, nullptr);
    xmp->GetProperty(kXMP_NS_TIFF, "ResolutionUnit", &unit, nullptr);
  } catch (...) {
    return;
  }
  const Tarvo::CString unitText = Tarvo::CString::FromUTF8(unit);
  const int32_t x = ParseResolution(Tarvo::CString::FromUTF8(xRes), unitText);
  const int32_t y = ParseResolution(Tarvo::CString::FromUTF8(yRes), unitText);
  // Points are 1/72 inch, so a box of 612 by 792 at 300 dots per inch becomes 2550 by 3300. A
  // missing vertical resolution is replaced by the horizontal one, but not the other way round.
  if (x >= 1) {
    const int32_t w = round((right - left) * float(x) / 72.0f);
    const int32_t h = round((top - bottom) * float(y >= 1 ? y : x) / 72.0f);
    // If both sides came out as 0, the size in points is kept.
    if (w != 0 || h != 0) {
      width = w;
      height = h;
    }
  }
}

void FitRenderSize(int32_t width, int32_t height, int32_t target, int32_t& drawWidth, int32_t& drawHeight) {
  drawWidth = width;
  drawHeight = height;
  const int32_t longer = std::max(width, height);
  // A target below 1 means no limit, and a smaller picture is never enlarged.
  if (target < 1 || longer <= target)
    return;
  // Scales with rounding in 64 bits, where the product cannot overflow. With a target of 256, 2550
  // by 3300 becomes 198 by 256. The lower bound of 1 keeps a very thin picture from vanishing.
  drawWidth = int32_t(std::max<int64_t>(1, (int64_t(width) * target + longer / 2) / longer));
  drawHeight = int32_t(std::max<int64_t>(1, (int64_t(height) * target + longer / 2) / longer));
}

bool FBEPSFormat::DoParse(const ZFileSpec& spec, ThumbPixels* thumbPixels, int32_t* widthOut, int32_t* heightOut) {
  try {
    if (!EnsureZqjStarted())
      return false;
    const std::string path = PathOf(spec);
    DSCInfo info;
    // A file noted earlier as stopped is refused before it is read, so it does not cost the
    // interpreter's limits again.
    if (path.empty() || StoppedFiles::Stopped(path) || !DSCReader::ReadFile(path, info))
      return false;
    // Only files of this creator have the resolution in their XMP applied; for others the packet
    // stays null and one point is one pixel.
    const bool imageEditor = info.creator == "Tessaline";
    // Files without a box are drawn on a letter page.
    const float left = info.hasBoundingBox ? info.left : 0, bottom = info.hasBoundingBox ? info.bottom : 0;
    const float right = info.hasBoundingBox ? info.right : 612, top = info.hasBoundingBox ? info.top : 792;

    ParseResources resources;
    resources.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (resources.fd < 0)
      return false;
    resources.stream = CreateVMBackedZIBStream();
    if (resources.stream == nullptr)
      return false;
    resources.port = QRMNewDisplayListPort(resources.stream);
    // Only the PostScript section is recorded, so the header of a binary wrapper does not reach
    // the interpreter.
    if (resources.port == nullptr || !resources.port->Record(resources.fd, info.psOffset, info.psLength))
      return false;

    std::unique_ptr<TXMPMeta<std::string>> packet;
    if (imageEditor) {
      packet = std::make_unique<TXMPMeta<std::string>>();
      if (!info.xmp.empty()) {
        try {
          packet->ParseFromBuffer(info.xmp.data(), unsigned(info.xmp.size()), 0);
        } catch (...) {
          // Replaced by a new one, because a failed parse may have left part of its properties
          // behind.
          packet = std::make_unique<TXMPMeta<std::string>>();
        }
      }
    }
    int32_t width = 0, height = 0;
    EPSRenderSize(left, bottom, right, top, packet.get(), width, height);
    if (width < 1 || height < 1)
      return false;
    // Drawn at the size asked for (the buffer's target) when the render
    // size is larger.
    int32_t drawWidth = 0, drawHeight = 0;
    // The width of the target rectangle serves as the limit for the longer side, whichever that
    // is.
    FitRenderSize(width, height, thumbPixels->destRect.right - thumbPixels->destRect.left, drawWidth, drawHeight);
    // Multiplied in 64 bits and applied to the drawn size, so a very large page is accepted when
    // its thumbnail is small enough.
    if (uint64_t(drawWidth) * uint64_t(drawHeight) > kMaxRenderPixels)
      return false;
    // A drawing the halt stopped still counts as parsed; a file the
    // interpreter refused, or its limits stopped, does not.
    const int32_t drawn =
        AddDisplayListLayer(thumbPixels, drawWidth, drawHeight, left, bottom, right, top, resources.port);
    // Only the limits lead to a note, which makes the StoppedFiles check above refuse the file
    // next time. A file the interpreter gave up on is tried again.
    if (drawn == -2)
      StoppedFiles::Note(path, "PostScript");
    if (drawn == -1 || drawn == -2)
      return false;
    // The full render size is reported, not the drawn one: 2550 by 3300 even if 198 by 256 was
    // drawn.
    if (widthOut)
      *widthOut = width;
    if (heightOut)
      *heightOut = height;
    return true;
  } catch (bool) {
    // Comes from EnsureZqjStarted. The handler below would otherwise turn it into an ordinary
    // false.
    throw;
  } catch (...) {
    return false;
  }
}

PixelsPtr FBEPSFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) {
  ThumbPixels thumbPixels(int32_t(size), ThumbPixels::kScaleLargeImages);
  int32_t width = 0, height = 0;
  if (!DoParse(spec, &thumbPixels, &width, &height) || !thumbPixels.planes)
    return PixelsPtr();
  // Has to run before the planes are passed on, so that the finished picture is opaque on white.
  thumbPixels.WhiteMatteTransparency();
  // Made with zero size because the pixel memory already exists; the fields below are set by hand
  // to describe that block.
  PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
  pixels->format = Pixels::kPlanar;
  // The lower bound of 0 keeps an inverted rectangle from turning into a huge unsigned height.
  pixels->height = uint32_t(std::max(0, thumbPixels.destRect.bottom - thumbPixels.destRect.top));
  pixels->width = uint32_t(std::max(0, thumbPixels.destRect.right - thumbPixels.destRect.left));
  pixels->channels = int32_t(thumbPixels.channels);
  pixels->colorSpace = thumbPixels.colorSpace;
  pixels->rowBytes = uint32_t(thumbPixels.rowBytes);
  pixels->SetPixelsAsMemoryBlock(thumbPixels.planes, true);
  pixels->path = Tarvo::CString();
  tHasColorProfile = false;
  if (pixels->colorSpace == kRGB)
    pixels->colorManaged = true;
  info.backgroundColor = 0x00FFFFFF;
  info.metadataState = 1;
  info.colorMode = -1;
  // These describe the document at its render size, while pixels has the size of the thumbnail.
  info.imageWidth = width;
  info.imageHeight = height;
  return pixels;
}

} // namespace Velmira
