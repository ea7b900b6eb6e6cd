//===- platform/win/PlatVideoMemory.cpp -----------------------------------===//
#include "platform/win/PlatVideoMemory.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "platform/sys/PlatSys.h"

namespace plat {

namespace {

constexpr unsigned kGlxRendererVideoMemoryMesa = 0x8187;      // megabytes
constexpr unsigned kGlGpuMemoryInfoDedicatedVidmemNvx = 0x9047; // kilobytes

using QueryRendererInteger = int (*)(int attribute, unsigned int* value);

} // namespace

std::optional<uint32_t> QueryVideoMemoryMegabytes() {
  // Checked before any Qt object is made: the surface and context need the application object and
  // belong on its thread.
  if (qGuiApp == nullptr || !sys::IsMainThread())
    return std::nullopt;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
    return std::nullopt;
  std::optional<uint32_t> megabytes;
  if (auto query = reinterpret_cast<QueryRendererInteger>(
          context.getProcAddress("glXQueryCurrentRendererIntegerMESA"))) {
    unsigned int value = 0;
    // A zero answer means the query failed, so megabytes stays empty and the NVX query gets its
    // turn.
    if (query(static_cast<int>(kGlxRendererVideoMemoryMesa), &value) != 0)
      megabytes = value;
  }
  // Used only when the first way gave nothing; the extension is checked because drivers without it
  // do not know the enum.
  if (!megabytes && context.hasExtension("GL_NVX_gpu_memory_info")) {
    QOpenGLFunctions* gl = context.functions();
    int kilobytes = 0;
    gl->glGetIntegerv(kGlGpuMemoryInfoDedicatedVidmemNvx, &kilobytes);
    // Kilobytes become whole megabytes, rounded down: 8388608 gives 8192. Zero or an error leaves
    // the answer empty.
    if (gl->glGetError() == 0 && kilobytes > 0)
      megabytes = static_cast<uint32_t>(kilobytes / 1024);
  }
  context.doneCurrent();
  return megabytes;
}

} // namespace plat
