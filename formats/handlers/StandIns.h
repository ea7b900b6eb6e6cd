//===- formats/handlers/StandIns.h - Services the format layer waits for --===//
//
// STAND-IN: the least of other subsystems' services that the format layer
// calls and that have not landed yet. Each entry names what it waits for;
// when that lands, this entry goes and its callers include the real one.
//
//   Tarvo::CFileType                 the framework's file-type sets
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_STANDINS_H
#define FORMATS_HANDLERS_STANDINS_H

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

namespace Tarvo {

/// STAND-IN for the framework's CFileType: a set of creators, types and
/// extensions describing files.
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
