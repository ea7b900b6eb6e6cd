//===- core/nodes/cache/FileSystemStandIn.cpp - File-system answers -------===//

#include "core/nodes/cache/FileSystemStandIn.h"

#include "formats/handlers/StandInFormats.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/FourCC.h"

namespace KelvraCore {
// Being inline, it lets callers in KelvraCore use these names unqualified.
inline namespace node_standin {

using Tarvo::CString;

CString GetWellKnownLocationURI(int32_t location) {
  uint32_t type = 0;
  switch (location) {
  case 1: type = plat::FourCC("desk"); break;
  // Returned at once, as this location is a fixed URI with no folder to look up.
  case 3: return CString("kelvra:special:computer");
  case 5: type = plat::FourCC("cusr"); break;
  default: return CString();
  }
  plat::fs::Ref folder;
  // An error and a null folder both give an empty string, as an unknown location does.
  if (plat::fs::FindFolder(plat::fs::kUserDomain, type, false, folder) != 0 || folder.IsNull())
    return CString();
  return CString::FromUTF8(folder.path);
}

uint32_t ClassifyDynamicMediaType(const ZFileSpec&, Velmira::FBFileFormat* format, bool*) {
  // Compares identity with the one 3D format instance; a null format gives 1.
  if (format != nullptr && format == Velmira::FB3DFormat::Instance().get())
    return 6;
  return 1;
}

} // namespace node_standin
} // namespace KelvraCore
