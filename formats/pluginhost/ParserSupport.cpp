//===- formats/pluginhost/ParserSupport.cpp - Parser support suite --------===//
//
// "Tovik Parser Support Suite" version 5: file-backed streams for parsing
// plug-ins, and the graphics-manager port and renderer. No graphics
// manager exists on this system: opening a port answers null and a render
// with a stream answers the converted error, leaving the tile buffer as it
// was. The port map has a mutex.
//
//===----------------------------------------------------------------------===//
#include <map>
#include <mutex>

#include "formats/pixels/VLMInitParams.h"
#include "formats/pluginhost/FileBackedZIBStream.h"
#include "formats/pluginhost/HostSuites.h"

namespace Velmira {

namespace {

std::mutex sPortMutex;
std::map<void*, void*>& PortMap() {
  static auto* m = new std::map<void*, void*>;
  return *m;
}

void* HostCallback() {
  return gVLMParamsPtr ? reinterpret_cast<void*>(gVLMParamsPtr->libraryServices) : nullptr;
}

void* NewStream() {
  try {
    auto* s = new FileBackedZIBStream;
    s->AddRef();
    return static_cast<ZIB_T_MT::ZIBClientPositionableStream*>(s);
  } catch (...) {
    return nullptr;
  }
}
void ReleaseStream(void* handle) {
  try {
    if (handle)
      static_cast<ZIB_T_MT::ZIBClientPositionableStream*>(handle)->Release();
  } catch (...) {
  }
}
int32_t Zero() { return 0; }
void* OpenPort(void*) { return nullptr; }
void ClosePort(void* port) {
  std::lock_guard hold(sPortMutex);
  PortMap().erase(port);
}
void* NullFont() { return nullptr; }
void NoFont(void*) {}
int32_t Render(void*, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float,
               int32_t, int32_t, void* stream) {
  return QZGuard([&]() -> int32_t {
    if (!stream)
      return 0;
    throw ZIB_T_MT::CZIBError("no graphics manager to play the display list", "ZIB", -1);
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
