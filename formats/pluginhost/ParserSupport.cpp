//===- formats/pluginhost/ParserSupport.cpp - Parser support suite --------===//
//
// "Tovik Parser Support Suite" version 5: file-backed streams for parsing
// plug-ins, a graphics-manager port that records a plug-in's drawing into
// a display list in such a stream, and the renderer that plays the list
// into the host's tile buffer. Streams are image-block positionable
// streams (library objects, one reference for the caller); the graphics
// manager and the font engine are the image-block host's (ZIBClient.h).
// The port map has a mutex.
//
//===----------------------------------------------------------------------===//
#include <map>
#include <mutex>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ThumbPixels.h"
#include "formats/pixels/VLMInitParams.h"
#include "formats/pluginhost/FileBackedZIBStream.h"
#include "formats/pluginhost/HostSuites.h"

namespace Velmira {

namespace {

namespace qp = plat::zib::qrmprocs;
using ZIB_T_MT::CQRMObjectBase;

std::mutex sPortMutex;
std::map<ZIB_T_MT::QRMPort, CQRMObjectBase>& PortMap() {
  static auto* m = new std::map<ZIB_T_MT::QRMPort, CQRMObjectBase>;
  return *m;
}

/// Stops a playback while the core halts its workers (never on the main
/// thread).
class EPSProgress : public ZIB_T_MT::ZIBClientProgress {
public:
  bool Update(float, const char*, int32_t) override {
    return !IsHostMainThread() && KelvraCommon::GlobalHaltSignal::fHalted.load();
  }
};

void* HostCallback() {
  return gVLMParamsPtr ? reinterpret_cast<void*>(gVLMParamsPtr->libraryServices) : nullptr;
}

void* NewStream() {
  try {
    return ZIB_T_MT::WrapPositionableStream(new FileBackedZIBStream);
  } catch (...) {
    return nullptr;
  }
}
void ReleaseStream(void* handle) {
  try {
    ZIB_T_MT::ReleaseContainer(static_cast<ZIB_T_MT::ZIBContainer>(handle));
  } catch (...) {
  }
}
int32_t Zero() { return 0; }

void* OpenPort(void* object) {
  try {
    InitializeQRMLib();
    InitializeTyphal();
    auto stream = static_cast<ZIB_T_MT::ZIBContainer>(object);
    if (!stream)
      return nullptr;
    ZIB_T_MT::SimpleStreamMethods().Require(stream);
    ZIB_T_MT::RewindableStreamMethods().Require(stream);
    ZIB_T_MT::PositionableStreamMethods().Require(stream);
    if (!ZIB_T_MT::GetQRMDisplayListPortProcs())
      return nullptr;
    CQRMObjectBase port = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMRecord);
    ZIB_T_MT::QRMPort key = port.Get();
    std::lock_guard hold(sPortMutex);
    PortMap()[key] = std::move(port);
    return key;
  } catch (...) {
    return nullptr;
  }
}

void ClosePort(void* port) {
  try {
    CQRMObjectBase closing;
    {
      std::lock_guard hold(sPortMutex);
      auto it = PortMap().find(static_cast<ZIB_T_MT::QRMPort>(port));
      if (it == PortMap().end())
        return;
      closing = std::move(it->second);
      PortMap().erase(it);
    }
  } catch (...) {
  }
}

void* NullFont() { return nullptr; }
void NoFont(void*) {}

/// A graphics-manager colour profile of a colour-engine profile; empty for
/// a null profile.
CQRMObjectBase Profile(const ColorProfile& profile) {
  if (profile.IsNullProfile())
    return CQRMObjectBase();
  return ZIB_T_MT::NewQRMColorProfile(0, profile.Handle(), 0, false);
}

/// Releases a library progress object on the way out.
struct ProgressHold {
  ZIB_T_MT::ZIBProgress progress;
  ~ProgressHold() { ZIB_T_MT::ReleaseProgress(progress); }
};

int32_t Render(void* image, int32_t, int32_t width, int32_t height, int32_t, float x0, float y0, float x1,
               float y1, int32_t, void* object) {
  return QZGuard([&]() -> int32_t {
    auto stream = static_cast<ZIB_T_MT::ZIBContainer>(object);
    if (!stream)
      return 0;
    auto* pixels = static_cast<ThumbPixels*>(image);
    ZIB_T_MT::PositionableStreamMethods().Require(stream);

    // The box onto 0…width, 0…height, the vertical axis turned downwards.
    const float w = x1 - x0, h = y1 - y0;
    float sx = 1, sy = 1;
    if (float(width) != w || float(height) != h) {
      sx = float(width) / w;
      sy = float(height) / h;
    }
    const float matrix[6] = {sx, 0, 0, -sy, -x0 * sx, y1 * sy};

    CQRMObjectBase playback = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
    CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
    const int32_t bounds[4] = {0, 0, width, height};
    CQRMObjectBase raster = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
    CQRMObjectBase port = ZIB_T_MT::NewQRMRasterPort(raster.Get());
    ZIB_T_MT::CZIBInterface* portProcs = ZIB_T_MT::GetQRMPortProcs();
    ZIB_T_MT::CZIBInterface* rasterProcs = ZIB_T_MT::GetQRMRasterPortProcs();
    ZIB_T_MT::CZIBInterface* imageProcs = ZIB_T_MT::GetQRMImageProcs();
    if (!portProcs || !rasterProcs || !imageProcs)
      ZIB_T_MT::ThrowMissingInterface();
    ZIB_T_MT::CZIBInterface& ports = *portProcs;

    // Colour: the working profiles.
    boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
    CQRMObjectBase rgb = Profile(state->GetWorkingRGBProfile());
    CQRMObjectBase cmyk = Profile(state->GetWorkingCMYKProfile());
    auto setDefault = rasterProcs->Get<qp::SetPortDefaultProfile>(ZIB_T_MT::QRMRasterSlot::kSetDefaultProfile);
    ZIB_T_MT::ThrowIfQRMError(setDefault(port.Get(), 2, cmyk.Get()));
    ZIB_T_MT::ThrowIfQRMError(setDefault(port.Get(), 1, rgb.Get()));
    ZIB_T_MT::ThrowIfQRMError(rasterProcs->Get<qp::SetOutputProfile>(ZIB_T_MT::QRMRasterSlot::kSetOutputProfile)(
        port.Get(), rgb.Get()));

    auto flags = ports.Get<qp::Flags>(ZIB_T_MT::QRMPortSlot::kFlags);
    flags(port.Get(), plat::zib::kQRMSetFlags, flags(port.Get(), plat::zib::kQRMGetFlags, 0) | 0x1000014);
    ZIB_T_MT::ThrowIfQRMError(ports.Get<qp::SetMatrix>(ZIB_T_MT::QRMPortSlot::kSetMatrix)(port.Get(), matrix));

    ProgressHold progress{ZIB_T_MT::WrapProgress(new EPSProgress)};
    auto play = ZIB_T_MT::GetQRMDisplayListPortProcs()->Get<qp::PlayDisplayList>(ZIB_T_MT::QRMDisplayListSlot::kPlay);
    ZIB_T_MT::ThrowIfQRMError(play(playback.Get(), port.Get(), progress.progress, 0));

    if (ports.Get<qp::PortError>(ZIB_T_MT::QRMPortSlot::kError)(port.Get()) != 0 || !pixels)
      return 0;
    const int32_t rowBytes = imageProcs->Get<qp::ImageRowBytes>(ZIB_T_MT::QRMImageSlot::kRowBytes)(raster.Get());
    const uint8_t* base = imageProcs->Get<qp::ImageBaseAddress>(ZIB_T_MT::QRMImageSlot::kBaseAddress)(raster.Get());
    pixels->SetPixelInfo(width, height, 3, 3);
    const Tarvo::CRectL rect(0, 0, width, height);
    for (int32_t channel = 0; channel < 3; ++channel)
      pixels->SetChannelTile(channel, rect, base + channel, rowBytes, 3, false);
    return 0;
  });
}

void FitSizeProc(void*, int32_t* width, int32_t* height) {
  if (width && height)
    FitSize(*width, *height);
}

template <class F> HostProc ParserSupportP(F f) { return reinterpret_cast<HostProc>(f); }

const HostProc kParserSupport[13] = {
    ParserSupportP(HostCallback), ParserSupportP(NewStream),   ParserSupportP(ReleaseStream), ParserSupportP(Zero),     ParserSupportP(OpenPort),
    ParserSupportP(ClosePort),    ParserSupportP(NullFont),    ParserSupportP(NoFont),        ParserSupportP(NullFont), ParserSupportP(NoFont),
    ParserSupportP(Render),       ParserSupportP(FitSizeProc), ParserSupportP(Zero)};

} // namespace

const HostProc* ParserSupportSuiteTable() { return kParserSupport; }

} // namespace Velmira
