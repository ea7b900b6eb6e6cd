//===- formats/handlers/VQDImageResources.cpp - Image-editor resources ----===//
#include "formats/handlers/VQDImageResources.h"

#include <memory>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"

namespace Velmira {

namespace {

// The comparison comes first because the difference is unsigned: a position beyond the length
// would otherwise wrap to a huge count.
uint64_t VQDBytesLeft(const Tarvo::CContainer& c) {
  return c.GetPosition() < c.GetLength() ? c.GetLength() - c.GetPosition() : 0;
}

/// count bytes of the container into a new block; a count beyond the data
/// is the end-of-data error before anything is allocated.
Tarvo::CMemoryBlock ReadBlock(Tarvo::CContainer& c, uint64_t count) {
  if (count > VQDBytesLeft(c))
    Tarvo::ThrowEndOfData();
  Tarvo::CMemoryBlock block(static_cast<unsigned long>(count));
  if (count)
    c.Get(block.Data(), static_cast<unsigned long>(count));
  return block;
}

} // namespace

Tarvo::CBlockContainer* VQDImageResource::GetContainer() { return new Tarvo::CBlockContainer(fData); }

VQDImageResourceMgr::VQDImageResourceMgr(long length, Tarvo::CContainer& container) : fRep(new Rep) {
  // The destructor does not run when a constructor throws, so this guard drops the representation
  // if a block fails to read. Once all blocks are in, release() leaves it to the manager.
  std::unique_ptr<Rep, void (*)(Rep*)> partial(fRep, [](Rep* r) { r->RemoveReference(); });
  const uint64_t start = container.GetPosition();
  // The length is tested only between blocks, so the last block is read whole even if it reaches
  // past the section. A length of zero or below reads nothing.
  while (length > 0 && container.GetPosition() - start < uint64_t(length))
    ReadOneResource(container);
  partial.release();
}

VQDImageResourceMgr::VQDImageResourceMgr(const VQDImageResourceMgr& other) : fRep(other.fRep) {
  fRep->AddReference();
}

VQDImageResourceMgr& VQDImageResourceMgr::operator=(const VQDImageResourceMgr& other) {
  // Adding first keeps the representation alive when both managers already share it,
  // self-assignment included.
  other.fRep->AddReference();
  fRep->RemoveReference();
  fRep = other.fRep;
  return *this;
}

VQDImageResourceMgr::~VQDImageResourceMgr() { fRep->RemoveReference(); }

// Plug-in blocks have a map of their own and are not found here.
bool VQDImageResourceMgr::HasResource(int16_t id, uint32_t type) const {
  return fRep->resources.count(ImageResourceSpec{type, id}) != 0;
}

VQDImageResource VQDImageResourceMgr::GetResource(int16_t id, uint32_t type) const {
  auto it = fRep->resources.find(ImageResourceSpec{type, id});
  // A missing key gives the same empty result as a stored block without data; only HasResource
  // tells them apart.
  return it == fRep->resources.end() ? VQDImageResource() : VQDImageResource(it->second.data);
}

std::string VQDImageResourceMgr::GetResourceName(int16_t id, uint32_t type) const {
  auto it = fRep->resources.find(ImageResourceSpec{type, id});
  return it == fRep->resources.end() ? std::string() : it->second.name;
}

// Writes into the shared representation, so the change shows in all copies of this manager.
void VQDImageResourceMgr::SetResource(short id, unsigned long type, const std::string& name,
                                      const VQDImageResource& data) {
  ImageResourceInfo& info = fRep->resources[ImageResourceSpec{uint32_t(type), int16_t(id)}];
  info.data = data.Data();
  info.name = name;
}

void VQDImageResourceMgr::AddPluginResource(unsigned long key, const VQDImageResource& data) {
  ImageResourceInfo info;
  info.data = data.Data();
  fRep->pluginResources[uint32_t(key)].push_back(std::move(info));
}

std::vector<VQDImageResource> VQDImageResourceMgr::GetPluginResources(unsigned long key) const {
  std::vector<VQDImageResource> out;
  auto it = fRep->pluginResources.find(uint32_t(key));
  if (it != fRep->pluginResources.end())
    for (const ImageResourceInfo& info : it->second)
      out.emplace_back(info.data);
  return out;
}

std::size_t VQDImageResourceMgr::ResourceCount() const { return fRep->resources.size(); }

void VQDImageResourceMgr::ReadOneResource(Tarvo::CContainer& c) {
  const uint32_t type = c.Get_unum32();
  const int16_t id = c.Get_num16();
  std::string name;
  const uint8_t nameLength = c.Get_unum8();
  if (nameLength > 0) {
    name.resize(nameLength);
    c.Get(name.data(), nameLength);
    // The length byte counts towards the even size: a name of 4 bytes takes 5 and needs one pad
    // byte, a name of 3 takes 4 and needs none. An empty name is the length byte plus one pad
    // byte.
    if (nameLength % 2 == 0)
      c.Skip(1);
  } else {
    c.Skip(1);
  }
  uint64_t size = c.Get_unum32();
  // A block in the plug-in id range with fewer than 4 data bytes has no room for a key and is
  // filed as an ordinary one.
  const bool plugin = type == kHWKN && id >= 4000 && id <= 4999 && size >= 4;
  uint32_t key = 0;
  if (plugin) {
    key = c.Get_unum32();
    // The key is already consumed. Taking off 4 keeps the size odd or even as it was, so the
    // padding test below still holds.
    size -= 4;
  }
  VQDImageResource data(ReadBlock(c, size));
  if (size % 2)
    c.Skip(1);
  if (plugin)
    AddPluginResource(key, data);
  else
    SetResource(id, type, name, data);
}

PixelsPtr ReadVQDThumbnail(const ZFileSpec& file, long size, ColorProfile& profile) {
  Tarvo::CFile cfile;
  if (MakeCFileFromZFileSpec(file, cfile, false) != 0 || !cfile.IsValid())
    throw Tarvo::CSystemError(-43);
  Tarvo::CFileContainer container(cfile, Tarvo::kFileRead, Tarvo::kDataFork);
  // The fields are big-endian, so the flag must be set before the first length is read; the
  // thumbnail's own container needs it again further down.
  container.fByteSwap = true;
  container.Skip(26);
  container.Skip(container.Get_unum32()); // colour-mode data
  const uint32_t sectionLength = container.Get_unum32();
  VQDImageResourceMgr resources(long(sectionLength), container);

  const uint32_t hwkn = VQDImageResourceMgr::kHWKN;
  bool swapRedBlue = false;
  VQDImageResource data;
  // The choice goes by presence alone: when 1036 exists, 1033 is not tried, even if 1036 yields no
  // picture.
  if (resources.HasResource(1036, hwkn)) {
    data = resources.GetResource(1036, hwkn);
  } else if (resources.HasResource(1033, hwkn)) {
    data = resources.GetResource(1033, hwkn);
    swapRedBlue = true;
  } else {
    return PixelsPtr();
  }
  // Declared after data and so destroyed before it, as GetContainer requires.
  std::unique_ptr<Tarvo::CBlockContainer> thumbnail(data.GetContainer());
  thumbnail->fByteSwap = true;
  if (thumbnail->Get_unum32() != 1)
    return PixelsPtr();
  // With the 4 bytes just read this passes 28 bytes, after which the JPEG stream begins.
  thumbnail->Skip(24);
  ThumbnailMetaInfo info;
  FBJPEGStream stream;
  // The limit has to be in place before Decompress runs.
  stream.SetMaxPixels(kMaxEmbeddedJPEGPixels);
  // A negative size becomes 0, full size; cast directly to unsigned long it would turn into a huge
  // number.
  PixelsPtr pixels = stream.Decompress(thumbnail.get(), static_cast<unsigned long>(size < 0 ? 0 : size), &info,
                                       true, true);
  stream.GetColorProfile(profile);
  if (pixels && swapRedBlue)
    pixels->SwapRedBlueChannels();
  return pixels;
}

} // namespace Velmira
