//===- platform/res/PlatRes.h - A chain of open resource images ------------===//
//
// The Resource Manager calls the plug-in runtime makes, over resource
// images held in memory. An image is the bytes of a classic resource fork
// (the layout framework/files/ResourceFork.h reads, big-endian):
//
//   image + 0   data section offset (4), map offset (4), data length (4),
//               map length (4)
//   map + 28    number of types - 1 (2; 0xFFFF: none), then per type:
//               type (4), number of resources - 1 (2), reference-list
//               offset from map + 28 (2)
//   reference   id (2), name offset (2), attributes (1), data offset from
//               the data section (3), reserved (4)
//   data        length L (4), then L bytes
//
// The whole map is checked when an image is opened: every offset, count and
// length must lie inside the image (at most 16 MiB), or the open answers
// -199 (mapReadErr) and nothing is opened. An empty image is a sound image
// without resources.
//
// Substitutes: images are opened from bytes the caller read (a plug-in's
// ELF section), named by a key the caller chooses (for a bundle: its device
// and inode) so that an image already open can be found again. Resources
// are never loaded lazily: with loading off, Get1IndResource answers an
// empty handle, as the system answers an unloaded one. Each open image is
// put at the top of the chain and made current, as OpenResFile does;
// closing the current image makes the next one down current.
//
// ResError keeps the result of the last call: 0, -192 (no such resource),
// -193 (no such open image), -199 (damaged map), -108 (no memory), -50.
//
// Thread-safe (one lock), but the current image is one per process, so the
// callers who switch it serialise among themselves.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_RES_PLATRES_H
#define PLATFORM_RES_PLATRES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mem/PlatMem.h"

namespace plat::res {

constexpr int16_t kResNotFound = -192;
constexpr int16_t kResFNotFound = -193;
constexpr int16_t kMapReadErr = -199;
constexpr int16_t kResParamErr = -50;
constexpr uint64_t kMaxImageBytes = 16u << 20;

/// One resource of a checked map: where its data lies in the image.
struct ResourceEntry {
  uint32_t type = 0;
  int16_t id = 0;
  uint32_t offset = 0; // first data byte, from the image's start
  uint32_t length = 0;
};

/// Checks a whole image and lists its resources in map order (types in
/// order, each type's references in order). 0, or -199 for any damage.
int16_t ParseResourceMap(const void* image, std::size_t size, std::vector<ResourceEntry>& out);

/// Builds an image holding the given resources (data in each entry's
/// order); for tools and tests.
struct NewResource {
  uint32_t type;
  int16_t id;
  std::string data;
};
std::string BuildResourceImage(const std::vector<NewResource>& resources);

// The chain --------------------------------------------------------------------

/// Opens an image (checked as above) under key, at the top of the chain,
/// and makes it current. refNum is -1 on failure.
int16_t OpenResImage(const std::string& key, std::string bytes, int16_t& refNum);
/// The reference number of the open image with this key, or -1.
int16_t FindOpenResImage(const std::string& key);
void CloseResFile(int16_t refNum);
/// Makes the image current; an unknown number sets ResError -193 and
/// changes nothing.
void UseResFile(int16_t refNum);
/// The current image, or -1 when none is open.
int16_t CurResFile();
/// The image at the top of the chain; -193 when the chain is empty.
int16_t GetTopResourceFile(int16_t& refNum);
int16_t ResError();
void SetResLoad(bool load);
bool GetResLoad();

/// Resources of a type in the current image only.
int16_t Count1Resources(uint32_t type);
/// The index-th (1-based) resource of a type in the current image, as a new
/// handle the caller releases; null (ResError -192) when there is none.
plat::Handle Get1IndResource(uint32_t type, int16_t index);
void ReleaseResource(plat::Handle resource);

} // namespace plat::res

#endif
