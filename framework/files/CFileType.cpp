//===- framework/files/CFileType.cpp - File-type sets ---------------------===//
#include "framework/files/CFileType.h"

#include <string>

namespace Tarvo {

unsigned long CFileType::StringToExt(const CString& extension) {
  const std::string bytes = extension.UTF8String();
  if (bytes.empty())
    return 0;
  uint32_t code = 0;
  for (std::size_t i = 0; i < 4; ++i)
    code = (code << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(' '));
  return code;
}

} // namespace Tarvo
