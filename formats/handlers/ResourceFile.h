//===- formats/handlers/ResourceFile.h - Editing a resource fork ----------===//
//
// A resource fork read whole into memory, edited and written back whole.
// The framework only reads single resources (framework/files/ResourceFork);
// removing resources, which the metadata clean-up needs, rewrites the map.
//
// The layout is the classic one (every number big-endian): a 16-byte header
// (data offset, map offset, data length, map length), the data section
// (per resource a 4-byte length and the bytes) and the map (a copy of the
// header, 8 reserved bytes, fork attributes, type-list and name-list
// offsets, the type list, the reference lists and the names). Parse checks
// every offset and length against the fork before it is used and refuses
// the whole fork on any fault; Serialize writes the data from offset 256,
// types in the order they first appear.
//
// Writing replaces the fork in one write of the new bytes over the old,
// then cuts it to length, so a reader sees the old fork or a complete new
// one followed at most by stale bytes past its map.
//
// Values: one object is used by one thread at a time.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_RESOURCEFILE_H
#define FORMATS_HANDLERS_RESOURCEFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/PlatFS.h"

namespace Velmira {

struct ForkResource {
  uint32_t type = 0;
  int16_t id = 0;
  uint8_t attributes = 0;
  bool hasName = false;
  std::string name; // at most 255 bytes
  std::string data;
};

class ResourceFile {
public:
  /// False (and nothing kept) for bytes that are not a resource fork.
  bool Parse(const std::string& fork);
  /// Empty when the resources do not fit the layout's offsets.
  std::string Serialize() const;

  ForkResource* Find(uint32_t type, int16_t id);
  /// Removes the resource; false when there is none.
  bool Remove(uint32_t type, int16_t id);
  std::vector<ForkResource>& Resources() { return fResources; }

private:
  std::vector<ForkResource> fResources;
  uint16_t fAttributes = 0;
};

/// Reads the whole resource fork of a file; a File Manager code.
int16_t ReadWholeResourceFork(const plat::fs::Ref& file, std::string& out);
/// Replaces the whole resource fork of a file (see above).
int16_t WriteWholeResourceFork(const plat::fs::Ref& file, const std::string& bytes);

/// Removes the obsolete metadata resources from fork bytes: 'ANPA' 10000,
/// and the 'Desc' and 'KeyW' resources a valid 'pnot' 0 table names (with
/// their table entries). True when the fork changed; a fork that does not
/// parse is left alone (false).
bool ClearObsoleteResourcesInFork(std::string& fork);

} // namespace Velmira

#endif
