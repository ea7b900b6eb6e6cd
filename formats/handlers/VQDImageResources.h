//===- formats/handlers/VQDImageResources.h - Image-editor resources -----===//
//
// The image editor's documents (VQD) carry an image-resource section: a
// sequence of tagged blocks, big-endian, each a four-character type, a
// signed 16-bit id, a name (length byte and bytes, padded to an even
// size), a 32-bit data size and the data (padded to an even size). Among
// them is a small JPEG thumbnail of the document (blocks "HWKN" 1036 and,
// older, 1033 with red and blue exchanged).
//
// VQDImageResourceMgr holds a section in memory, keyed by type and id;
// "HWKN" blocks 4000 … 4999 of at least 4 bytes are plug-in blocks filed
// under the 4-byte key their data begins with, all kept in file order.
// Managers are handles to one shared, reference-counted representation
// (not synchronised: a manager and its copies belong to one thread).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_VQDIMAGERESOURCES_H
#define FORMATS_HANDLERS_VQDIMAGERESOURCES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CBlock.h"

class ZFileSpec;

namespace Tarvo {
class CContainer;
class CBlockContainer;
} // namespace Tarvo

namespace Velmira {

/// The key of an ordinary block: type (unsigned), then id (signed).
struct ImageResourceSpec {
  uint32_t type = 0;
  int16_t id = 0;
  bool operator<(const ImageResourceSpec& other) const {
    return type != other.type ? type < other.type : id < other.id;
  }
};

/// A stored block: its data and its name bytes.
struct ImageResourceInfo {
  Tarvo::CMemoryBlock data;
  std::string name;
};

/// A block's data.
class VQDImageResource {
public:
  VQDImageResource() = default;
  explicit VQDImageResource(const Tarvo::CMemoryBlock& data) : fData(data) {}

  const Tarvo::CMemoryBlock& Data() const { return fData; }
  /// A new container reading the data from its start; the caller deletes
  /// it before this resource goes.
  Tarvo::CBlockContainer* GetContainer();

private:
  Tarvo::CMemoryBlock fData;
};

class VQDImageResourceMgr {
public:
  /// The resource type of the image editor's own blocks.
  static constexpr uint32_t kHWKN = 0x48574B4E;

  /// Reads blocks from the container's position until length bytes are
  /// used; the container's read errors (a block past the end) pass on.
  VQDImageResourceMgr(long length, Tarvo::CContainer& container);
  VQDImageResourceMgr(const VQDImageResourceMgr& other);
  VQDImageResourceMgr& operator=(const VQDImageResourceMgr& other);
  ~VQDImageResourceMgr();

  bool HasResource(int16_t id, uint32_t type) const;
  /// Only for a key HasResource confirmed.
  VQDImageResource GetResource(int16_t id, uint32_t type) const;
  /// The name stored with an ordinary block (empty when there is none).
  std::string GetResourceName(int16_t id, uint32_t type) const;
  /// Files an ordinary block; an existing one gets the new data and name.
  void SetResource(short id, unsigned long type, const std::string& name, const VQDImageResource& data);
  /// Appends a plug-in block to those of its key.
  void AddPluginResource(unsigned long key, const VQDImageResource& data);
  /// The plug-in blocks of key, in file order.
  std::vector<VQDImageResource> GetPluginResources(unsigned long key) const;
  std::size_t ResourceCount() const;

  /// Reads one block from the container.
  void ReadOneResource(Tarvo::CContainer& container);

  /// The shared representation.
  struct Rep {
    int32_t references = 1;
    std::map<ImageResourceSpec, ImageResourceInfo> resources;
    std::map<uint32_t, std::vector<ImageResourceInfo>> pluginResources;

    void AddReference() { ++references; }
    /// Frees the representation when the count reaches zero or below.
    void RemoveReference() {
      if (--references <= 0)
        delete this;
    }
  };

private:
  Rep* fRep;
};

/// The thumbnail resource of an image-editor document decoded for size
/// (0 full size), with the stream's profile copied into profile when it
/// has one; empty without a usable thumbnail. Container errors pass on.
PixelsPtr ReadVQDThumbnail(const ZFileSpec& file, long size, ColorProfile& profile);

} // namespace Velmira

#endif
