// Metadata library: the interchange between a pool's native values and one XMP object.
//
// Reading (getXMP): the file's own XMP packet is parsed, then the native
// TIFF, EXIF, GPS, IPTC, image-resource and raw-converter values that have
// XMP counterparts are copied into it, unless the packet's native digests
// show that the packet already holds what the user last wrote. Writing
// (setXMP): the properties changed since the XMP was handed out go back into
// the native values, the packet is serialised into its container, the IPTC
// block moves to the container the file type expects, and fresh digests
// are stored so that the next read recognises the values as current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/xmp/XMPClient.h"

struct _t_MetadataPool;
struct _t_MetadataItem;
struct MDTagDescriptor;

class MDInterchange {
public:
  explicit MDInterchange(_t_MetadataPool* pool);
  ~MDInterchange();
  MDInterchange(const MDInterchange&) = delete;
  MDInterchange& operator=(const MDInterchange&) = delete;

  // Rebuilds the XMP from the pool and renews the snapshot.
  SXMPMeta& getXMP();
  // Takes the XMP (a copy unless it is our own) and prepares the pool for writing.
  void setXMP(const SXMPMeta& xmp);
  // Throws std::logic_error when a pool operation that must succeed fails.
  void prepareMetadataPoolForWrite();
  void translateXMPToNative();
  void parseMetadataPool();
  void translateNativeToXMP();

  void LocalEncodingToUTF8(const std::string& in, std::string& out);
  void UTF8ToLocalEncoding(const std::string& in, std::string& out);

  bool hasPacket() const { return mHasPacket; }

  // Which native values getXMP copies into the XMP: every one (null, the
  // default), or those whose XMP property `wanted` accepts, named as the
  // translation tables name it (an alias where they use one). The file's
  // own packet is always parsed whole.
  typedef bool (*Wanted)(const char* ns, const char* name);
  void translateOnly(Wanted wanted) { mWanted = wanted; }

private:
  // `known` (or null): the table row already found for the item's tag.
  bool parseTiffItem(_t_MetadataItem* item, bool iptcChanged, const MDTagDescriptor* known = nullptr);
  bool parseExifItem(_t_MetadataItem* item, const MDTagDescriptor* known = nullptr);
  bool parseIptcItem(_t_MetadataItem* item, const char* xmpName);
  bool parseVQItem(_t_MetadataItem* item, const char* xmpName);
  bool parseGLItem(_t_MetadataItem* item, const char* xmpName);
  bool writeTIFFItem(const char* name);
  bool writeEXIFItem(const char* name);
  bool writeIPTCItem(const char* xmpName);
  bool writeNativeItem(const char* poolNs, const char* xmpNs, const char* name);
  void convert(const std::string& in, std::string& out, bool toUTF8);

  _t_MetadataPool* mPool;
  SXMPMeta mXMP;
  SXMPMeta mSnapshot;
  // Whether the file's own packet parsed: a write gives it back (parsed
  // again from the pool's packet item) with only what changed since the
  // snapshot, not the native values the reader joined to it.
  bool mPacketRead = false;
  bool mHasPacket;
  char* mBuffer;
  size_t mCapacity;
  Wanted mWanted = nullptr;
};

// Digest texts of the native values.
bool ComputeDigestForTIFF(_t_MetadataPool* pool, std::string& out);
bool ComputeDigestForEXIF(_t_MetadataPool* pool, std::string& out);

const MDTagDescriptor* LookupTagDescriptor(int nsId, uint16_t tag);
const char* GetXMPNameForIPTCTag(uint16_t tag);
const char* GetXMPNameForVQTag(uint16_t tag);
const char* GetXMPNameForGLTag(uint16_t tag);

void FailMDError(int result);
[[noreturn]] void FailNILThrow();
template <typename T> T* FailNIL(T* pointer) {
  if (pointer == nullptr)
    FailNILThrow();
  return pointer;
}
void generateMD5Digest(const void* bytes, size_t length, uint8_t digest[16]);

uint16_t GetUns16BE(const uint8_t* p);
uint32_t GetUns32BE(const uint8_t* p);
uint16_t GetUns16(const uint8_t* p, bool bigEndian);
uint32_t GetUns32(const uint8_t* p, bool bigEndian);

bool xmpMatches(const SXMPMeta& a, const SXMPMeta& b, const char* ns, const char* name);
