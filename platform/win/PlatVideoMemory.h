//===- platform/win/PlatVideoMemory.h - The renderer's video memory --------===//
//
// How much video memory the OpenGL renderer of the main display has, asked
// of a small offscreen context: the renderer's own answer through
// GLX_MESA_query_renderer where the driver offers it, else the dedicated
// memory of GL_NVX_gpu_memory_info. The system's renderer description
// does not exist here; this is its Linux substitute.
//
// Main thread only (the context lives on the GUI thread).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATVIDEOMEMORY_H
#define PLATFORM_WIN_PLATVIDEOMEMORY_H

#include <cstdint>
#include <optional>

namespace plat {

/// Megabytes of video memory; nullopt when no OpenGL context can be made
/// (no display, the offscreen platform) or the driver answers neither
/// query.
std::optional<uint32_t> QueryVideoMemoryMegabytes();

} // namespace plat

#endif
