//===- framework/files/CFileType.h - File-type sets -----------------------===//
//
// The creators, four-character types and extensions that describe a kind
// of file, as the format handlers report what they read and write.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CFILETYPE_H
#define FRAMEWORK_FILES_CFILETYPE_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace Tarvo {

/// A set of creators, types and extensions describing files.
class CFileType {
public:
  void AddCreator(unsigned long creator) { fCreators.push_back(uint32_t(creator)); }
  void AddType(unsigned long type) { fTypes.push_back(uint32_t(type)); }
  void AddExtension(unsigned long extension) { fExtensions.push_back(uint32_t(extension)); }
  /// The extension as a four-character value: its first four bytes, the
  /// first in the high byte, blank-padded; 0 for an empty text.
  static unsigned long StringToExt(const CString& extension);

  const std::vector<uint32_t>& Creators() const { return fCreators; }
  const std::vector<uint32_t>& Types() const { return fTypes; }
  const std::vector<uint32_t>& Extensions() const { return fExtensions; }

private:
  std::vector<uint32_t> fCreators;
  std::vector<uint32_t> fTypes;
  std::vector<uint32_t> fExtensions;
};

} // namespace Tarvo

#endif
