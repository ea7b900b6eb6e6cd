//===- core/nodes/cache/FileSystemStandIn.cpp - File-system answers -------===//

#include "core/nodes/cache/FileSystemStandIn.h"

#include <cstdlib>

#include "formats/handlers/StandInFormats.h"

namespace KelvraCore {
inline namespace node_standin {

using Tarvo::CString;

CString GetWellKnownLocationURI(int32_t location) {
  const char* home = std::getenv("HOME");
  const std::string homePath = home && *home ? home : "/";
  switch (location) {
  case 1: return CString::FromUTF8(homePath + (homePath == "/" ? "Desktop" : "/Desktop"));
  case 3: return CString("kelvra:special:computer");
  case 5: return CString::FromUTF8(homePath);
  default: return CString();
  }
}

uint32_t ClassifyDynamicMediaType(const ZFileSpec&, Velmira::FBFileFormat* format, bool*) {
  if (format != nullptr && format == Velmira::FB3DFormat::Instance().get())
    return 6;
  return 1;
}

} // namespace node_standin
} // namespace KelvraCore
