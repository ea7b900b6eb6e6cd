// Metadata library: conversion of a pool between file types.
#include "fetchora/imagelibrary/metadata/MDConvert.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"

namespace {

// Moves metadata between file types mostly by relinking items. ConvertMDToFileType cuts the known
// blocks out of the tree with Cut and MDDisconnect, hands the rest of the tree to the holding
// pool, and then builds a new tree, placing blocks through MDReconnect and the profile bytes
// through MDReconnectBuf. A cut block serves as a holder: its children or data move into the new
// container and the shell is destroyed. The order matters, since a block cut out too late would
// leave with its parent.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// A null ns, name or text matches anything, but a null field in the item matches only such a
// wildcard.
bool Matches(const _t_MetadataItem* item, const char* ns, const char* name, const char* text) {
  return (ns == nullptr || Same(item->ns, ns)) && (name == nullptr || Same(item->name, name)) &&
         (text == nullptr || Same(item->text, text));
}

const uint8_t kJpegTop[12] = {0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
const uint8_t kVqdTop[4] = {0, 0, 0, 0};

// The first block found among (ns, name, texts...).
_t_MetadataItem* Cut(_t_MetadataPool* pool, const char* ns, const char* name,
                     std::initializer_list<const char*> texts) {
  _t_MetadataItem* out = nullptr;
  // With no texts given, any text will do.
  if (texts.size() == 0) {
    MDDisconnect(pool, ns, name, nullptr, &out);
    return out;
  }
  // Each text is tried over the whole tree before the next one, so a block with the first text
  // wins even if one with the second stands earlier.
  for (const char* text : texts)
    if (MDDisconnect(pool, ns, name, text, &out) == kMDNoErr)
      return out;
  return nullptr;
}

_t_MetadataItem* NewItem(const char* ns, const char* name, uint32_t flags, uint16_t tag, int32_t length,
                         uint8_t* data) {
  return CreateMetadataItem(ns, name, flags, tag, kMDTypeUndef, length, data);
}

} // namespace

// Searches depth first, each item before its children, and unlinks the first match with everything
// below it. `link` has to be the slot that points to `list`, since the match is removed by writing
// its successor there. `out` is written on success only.
int MDDisconnect2(_t_MetadataItem** link, _t_MetadataItem* list, const char* ns, const char* name,
                  const char* text, _t_MetadataItem** out) {
  for (_t_MetadataItem* item = list; item != nullptr; item = item->next) {
    // A deleted item is passed over together with its whole subtree.
    if (!(item->flags & kMDDeleted)) {
      if (Matches(item, ns, name, text)) {
        *link = item->next;
        // The cut item must not take its former siblings along.
        item->next = nullptr;
        *out = item;
        return kMDNoErr;
      }
      if (item->child != nullptr &&
          MDDisconnect2(&item->child, item->child, ns, name, text, out) == kMDNoErr)
        return kMDNoErr;
    }
    link = &item->next;
  }
  return kMDNotFound;
}

int MDDisconnect(_t_MetadataPool* pool, const char* ns, const char* name, const char* text,
                 _t_MetadataItem** out) {
  *out = nullptr;
  // Passing the address of pool->root lets the root itself be cut as well.
  return MDDisconnect2(&pool->root, pool->root, ns, name, text, out);
}

int MDMakeJpegTop(_t_MetadataPool* pool) {
  // The item points at a static array, so the flag for owned data is left off.
  _t_MetadataItem* top = NewItem("jpegh", "SOI", kMDBigEndian | kMDModified, 0xFFD8, 0,
                                 const_cast<uint8_t*>(kJpegTop));
  if (top == nullptr)
    return kMDNoMemory;
  top->next = pool->root;
  pool->root = top;
  return kMDNoErr;
}

// Puts the item in front that MDReconnect looks for at the root when it places image resources.
int MDMakeVqdTop(_t_MetadataPool* pool) {
  _t_MetadataItem* top = NewItem("vqdh", "VQDHeader", kMDModified, 0, 0, const_cast<uint8_t*>(kVqdTop));
  if (top == nullptr)
    return kMDNoMemory;
  top->next = pool->root;
  pool->root = top;
  return kMDNoErr;
}

// Nothing is made here: the root of a TIFF is the directory tree itself, which MDReconnect hangs
// in.
int MDMakeTiffTop() { return kMDNoErr; }

// Consumes the holder: what is moved out is cleared in it, and the rest is destroyed with it, also
// on failure. The target depends on ns and text: a null ns means the root, "vqdh" the children of
// the root, a non-empty text a JPEG marker, and anything else a property.
int MDReconnect(_t_MetadataPool* pool, _t_MetadataItem* holder, const char* ns, const char* name,
                const char* text) {
  if (holder == nullptr)
    return kMDNoErr;
  int status = kMDNoErr;
  if (ns == nullptr) {
    // The holder's first child becomes the root; anything else follows it.
    _t_MetadataItem* first = holder->child;
    holder->child = nullptr;
    if (first != nullptr) {
      _t_MetadataItem** tail = &first->next;
      while (*tail != nullptr)
        tail = &(*tail)->next;
      *tail = pool->root;
      pool->root = first;
    }
  } else if (Same(ns, "vqdh")) {
    // The children of a document's root.
    if (pool->root == nullptr || !Same(pool->root->ns, "vqdh"))
      status = kMDBadArgument;
    else {
      _t_MetadataItem** link = &pool->root->child;
      while (*link != nullptr)
        link = &(*link)->next;
      *link = holder->child;
      holder->child = nullptr;
    }
  } else if (text != nullptr && text[0] != 0) {
    _t_MetadataItem* marker = nullptr;
    status = CreateMDBareJpegMarker(pool, ns, name, "undef", text, &marker);
    if (status == kMDNoErr) {
      // The holder's link is cleared right after the move, or destroying the holder would take the
      // children with it.
      marker->child = holder->child;
      holder->child = nullptr;
      marker->flags |= kMDModified;
    }
  } else {
    // The property is made with an empty value and then looked up again, to get at the item that
    // has to be filled.
    status = PutMDProp(pool, ns, name, "undef", "", 3);
    _t_MetadataItem* item = nullptr;
    if (status == kMDNoErr)
      status = GetMDProp(pool, ns, name, nullptr, nullptr, &item);
    if (status == kMDNoErr) {
      // A parsed block passes on its children and its length. A raw one passes on its bytes and,
      // with the flag, the duty to free them; both are cleared in the holder so that a single item
      // owns the buffer.
      if (holder->child != nullptr) {
        item->length = holder->length;
        item->child = holder->child;
        holder->child = nullptr;
      } else {
        // The placeholder's own buffer has to go before its pointer is overwritten.
        if (item->flags & kMDOwnsData)
          MDBasicFree(item->data);
        item->data = holder->data;
        item->length = holder->length;
        item->flags = (item->flags & ~kMDOwnsData) | (holder->flags & kMDOwnsData);
        holder->flags &= ~kMDOwnsData;
        holder->data = nullptr;
      }
      item->flags |= kMDModified;
    }
  }
  holder->next = nullptr;
  MDDestroyMetadataTree(holder);
  return status;
}

// With `owned` set this takes over `bytes`: they end up in an item or are freed on the failure
// paths. Null bytes mean there is no profile, and nothing is made.
int MDReconnectBuf(_t_MetadataPool* pool, uint8_t* bytes, int32_t length, int owned, const char* ns,
                   const char* name, const char* text) {
  if (bytes == nullptr)
    return kMDNoErr;
  const bool jpeg = Same(ns, "jpeg");
  if (jpeg && length > kMDIccChunk)
    return MDReconnectBuf2(pool, bytes, length, owned, ns, name, text);
  if (jpeg) {
    _t_MetadataItem* marker = nullptr;
    int status = CreateMDBareJpegMarker(pool, ns, name, "undef", text, &marker);
    if (status != kMDNoErr) {
      if (owned)
        MDBasicFree(bytes);
      return status;
    }
    // These two bytes hold the chunk number and the chunk count, here 1 of 1.
    marker->data[14] = 1;
    marker->data[15] = 1;
    _t_MetadataItem* data =
        NewItem("icc", "Data", owned ? uint32_t{kMDOwnsData} : 0u, 0, length, bytes);
    if (data == nullptr) {
      // The marker was already created in the pool, so it is marked deleted and not destroyed.
      marker->flags |= kMDDeleted;
      if (owned)
        MDBasicFree(bytes);
      return kMDNoMemory;
    }
    marker->child = data;
    marker->flags |= kMDModified;
    return kMDNoErr;
  }
  int status = PutMDProp(pool, ns, name, "undef", "", 3);
  _t_MetadataItem* item = nullptr;
  if (status == kMDNoErr)
    status = GetMDProp(pool, ns, name, nullptr, nullptr, &item);
  if (status != kMDNoErr) {
    if (owned)
      MDBasicFree(bytes);
    return status;
  }
  SetMDPropUns(item, length, bytes);
  // Borrowed bytes must not be freed along with the item.
  if (!owned)
    item->flags &= ~kMDOwnsData;
  return kMDNoErr;
}

int MDReconnectBuf2(_t_MetadataPool* pool, uint8_t* bytes, int32_t length, int owned, const char* ns,
                    const char* name, const char* text) {
  // Rounded up: 70000 bytes give 3 chunks of 32000, 32000 and 6000.
  const int32_t n = (length + kMDIccChunk - 1) / kMDIccChunk;
  int status = kMDNoErr;
  // The count has to fit into one byte of each marker.
  if (n > 255)
    status = kMDBadArgument;
  _t_MetadataItem* old = nullptr;
  if (status == kMDNoErr && GetMDProp(pool, ns, name, nullptr, text, &old) == kMDNoErr)
    old->flags |= kMDDeleted;
  // Each new marker lands in front of the previous ones: the last one made
  // is the first of the n that stand together.
  _t_MetadataItem* first = nullptr;
  for (int32_t i = 0; status == kMDNoErr && i < n; ++i)
    status = CreateMDBareJpegMarker(pool, ns, name, "undef", text, &first);
  std::vector<_t_MetadataItem*> markers;
  // Starting at the last marker made, this collects n neighbours in tree order, so chunk 1 lands
  // in the marker that stands first.
  for (_t_MetadataItem* m = first; status == kMDNoErr && m != nullptr && static_cast<int32_t>(markers.size()) < n;
       m = m->next)
    markers.push_back(m);
  if (status == kMDNoErr && static_cast<int32_t>(markers.size()) != n)
    status = kMDBadArgument;
  int32_t offset = 0;
  for (int32_t i = 0; i < n && status == kMDNoErr; ++i) {
    const int32_t size = std::min(length - offset, kMDIccChunk);
    // Each chunk is a copy, which is why an owned original can be freed at the end whatever the
    // outcome.
    auto* chunk = static_cast<uint8_t*>(MDBasicMalloc(static_cast<size_t>(size)));
    _t_MetadataItem* data = chunk != nullptr ? NewItem("icc", "Data", kMDOwnsData, 0, size, chunk) : nullptr;
    if (data == nullptr) {
      MDBasicFree(chunk);
      status = kMDNoMemory;
      break;
    }
    std::memcpy(chunk, bytes + offset, static_cast<size_t>(size));
    _t_MetadataItem* marker = markers[static_cast<size_t>(i)];
    marker->data[14] = static_cast<uint8_t>(i + 1);
    marker->data[15] = static_cast<uint8_t>(n);
    marker->child = data;
    marker->flags |= kMDModified;
    offset += size;
  }
  // A profile with gaps is of no use, so one failure marks all the collected markers deleted.
  if (status != kMDNoErr)
    for (_t_MetadataItem* m : markers)
      m->flags |= kMDDeleted;
  if (owned)
    MDBasicFree(bytes);
  return status;
}

int ConvertMDToFileType(_t_MetadataPool* pool, int32_t targetType, _t_MetadataPool* holding) {
  // Set up before any return, so the caller can destroy the holding pool whatever the result.
  InitMDPool(holding);
  if (targetType == pool->fileType)
    return kMDNoErr;
  // An unsupported target is refused before the first cut, while the tree is still whole.
  if (targetType != kMDFileJPEG && targetType != kMDFileVUV && targetType != kMDFileVQD &&
      targetType != kMDFileTIFF)
    return kMDUnsupported;

  // Each block is looked for in one container after another, and the first hit is taken. Null
  // means the pool has no such block, and placing it later does nothing.
  _t_MetadataItem* xmp = Cut(pool, "vq", "XMPMetadata", {});
  if (xmp == nullptr)
    xmp = Cut(pool, "jpeg", "APP1", {kMDXmpJpegIdentifier});
  if (xmp == nullptr)
    xmp = Cut(pool, "tiff", "XMPMetadata", {});
  _t_MetadataItem* iptc = Cut(pool, "vq", "IptcNaa", {});
  if (iptc == nullptr)
    iptc = Cut(pool, "tiff", "IptcNaa", {});
  _t_MetadataItem* exif3 = Cut(pool, "vq", "ExifData3", {});
  if (exif3 == nullptr)
    exif3 = Cut(pool, "jpeg", "APP3", {"Exif", "EXIF", "Meta", "META"});
  uint8_t* icc = nullptr;
  int32_t iccLength = 0;
  int32_t iccOwned = 0;
  if (MDGetICCProfileEx(pool, &icc, &iccLength, &iccOwned) == kMDNoErr)
    MDDeleteEmbeddedICCProfile(pool);
  else
    icc = nullptr;
  _t_MetadataItem* resources = Cut(pool, "tiff", "TessalineMetadata", {});
  if (resources == nullptr)
    resources = Cut(pool, "jpeg", "APP13", {kMDResourceJpegIdentifier, kMDOldResourceJpegIdentifier});
  if (resources == nullptr)
    resources = Cut(pool, "vqdh", "VQDHeader", {});
  _t_MetadataItem* exif = Cut(pool, "vq", "ExifData1", {});
  if (exif == nullptr)
    exif = Cut(pool, "jpeg", "APP1", {"Exif", "EXIF"});
  if (exif == nullptr) {
    // Without a separate EXIF block, the directory tree of a TIFF is taken as a whole. This comes
    // last, since the XMP, IPTC, profile and resource items in it must have been cut out before.
    _t_MetadataItem* header = Cut(pool, "tiffh", "IFDHeader", {});
    if (header != nullptr) {
      // MDReconnect moves the children of a holder, so the header needs a parent to be moved
      // itself.
      exif = NewItem("dummy", "dummy", kMDModified, 0, 0, nullptr);
      if (exif == nullptr)
        MDDestroyMetadataTree(header);
      else
        exif->child = header;
    }
  }

  // The pool starts again from an empty tree. The XMP pointer is cleared too, because its item may
  // now belong to a holder or to the holding pool.
  holding->root = pool->root;
  pool->root = nullptr;
  pool->xmpItem = nullptr;

  // Each placement takes its block, also when it fails.
  int status = kMDNoErr;
  auto place = [&status, pool](_t_MetadataItem*& holder, const char* ns, const char* name, const char* text) {
    // The variable is cleared first because MDReconnect destroys the block. The first error is
    // kept, yet the remaining blocks are still placed, so none is left without an owner.
    _t_MetadataItem* h = holder;
    holder = nullptr;
    const int s = MDReconnect(pool, h, ns, name, text);
    if (status == kMDNoErr && s != kMDNoErr)
      status = s;
  };
  auto placeIcc = [&](const char* ns, const char* name, const char* text) {
    uint8_t* bytes = icc;
    icc = nullptr;
    const int s = MDReconnectBuf(pool, bytes, iccLength, iccOwned, ns, name, text);
    if (status == kMDNoErr && s != kMDNoErr)
      status = s;
  };
  switch (targetType) {
  case kMDFileJPEG:
    status = MDMakeJpegTop(pool);
    place(exif, "jpeg", "APP1", "Exif");
    placeIcc("jpeg", "APP2", "ICC_PROFILE");
    place(exif3, "jpeg", "APP3", "Meta");
    place(resources, "jpeg", "APP13", kMDResourceJpegIdentifier);
    place(iptc, "vq", "IptcNaa", "");
    place(xmp, "jpeg", "APP1", kMDXmpJpegIdentifier);
    break;
  case kMDFileTIFF:
    MDMakeTiffTop();
    // Goes first: the children of this block become the root of the emptied pool.
    place(exif, nullptr, nullptr, nullptr);
    place(resources, "tiff", "TessalineMetadata", "");
    placeIcc("tiff", "InterColorProfile", "");
    place(exif3, "vq", "ExifData3", "");
    place(iptc, "vq", "IptcNaa", "");
    place(xmp, "tiff", "XMPMetadata", "");
    break;
  default:
    // Serves VQD and VUV. The top item must exist before the resources are placed, which fails
    // unless a "vqdh" item is the root.
    status = MDMakeVqdTop(pool);
    place(resources, "vqdh", "VQDHeader", "");
    place(exif, "vq", "ExifData1", "");
    placeIcc("vq", "ICCProfile", "");
    place(exif3, "vq", "ExifData3", "");
    place(iptc, "vq", "IptcNaa", "");
    place(xmp, "vq", "XMPMetadata", "");
    break;
  }
  // Set even after a failed placement, so the returned status alone tells whether the new tree is
  // complete.
  pool->fileType = targetType;
  return status;
}
