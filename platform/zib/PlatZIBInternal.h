//===- platform/zib/PlatZIBInternal.h - Between the host's engines -------===//
//
// What the image-block host's files share among themselves: the host's own
// calls on its stream containers, the procedures each engine registers,
// and the font engine's faces for the graphics manager. Only the files of
// platform/zib include it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATZIBINTERNAL_H
#define PLATFORM_ZIB_PLATZIBINTERNAL_H

#include <cstdint>
#include <vector>

#include "platform/zib/PlatQRM.h"
#include "platform/zib/PlatTY.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace plat::zib {

/// One procedure an engine offers: (interface, method, procedure) names.
struct EngineProc {
  const char* interfaceName;
  const char* method;
  const char* procedure;
  ZIBProc proc;
};
std::vector<EngineProc> GraphicsManagerProcs();
std::vector<EngineProc> FontEngineProcs();

namespace host {
/// False for null or for a container that is not a positionable stream.
bool IsPositionableStream(ZIBContainer stream);
/// Stream calls; false when the stream's method failed (its error dropped).
bool Read(ZIBContainer stream, void* buffer, uint32_t count, uint32_t* read);
bool Write(ZIBContainer stream, const void* buffer, uint32_t count);
bool Seek(ZIBContainer stream, int64_t offset, int32_t origin);
void AddRef(ZIBContainer container);
void Release(ZIBContainer container);
/// The client's answer to stop; false for a null progress.
bool ShouldStop(ZIBProgress progress, float fraction);
} // namespace host

/// The set's best face for a family (the system's fonts when set is null),
/// with one reference for the caller; null when there is none.
cairo_font_face_t* TYFaceFor(TYFontSet set, const char* family);
/// True for a live font set.
bool TYIsFontSet(TYFontSet set);

} // namespace plat::zib

#endif
