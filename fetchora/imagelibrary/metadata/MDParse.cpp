// Metadata library: the parse dispatcher, namespace records, lookups and item creation.
#include "fetchora/imagelibrary/metadata/MDParse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDDecode.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"

// Runs the table-driven side of a metadata parse. A namespace record picks a parser by its kind,
// ParseIt dispatches to it, and MDSubParse runs a further record over an item's bytes one level
// down. All parsers share one MDParseContext, which carries the nesting level, the structure
// starts already seen and the camera texts, so InitMDParseContext has to run before anything else
// touches it. Items are made by CreateMetadataItem and then named and rendered by MDNameAndDecode,
// usually with a row found through LookupMDTag. The other lookups search tables that end in a null
// entry.
const char kMDXmpJpegIdentifier[] = "http://ns.adobe.com/xap/1.0/";

// clang-format off
const MDNameSpace MDTIFFFileNameSpace = {"tiff", 2, TiffMDTagTable, 0};
// In each record the second field is the kind that ParseIt switches on, so a new number here also
// needs a case there, or the parse yields nothing.
const MDNameSpace MDJPEGFileNameSpace = {"jpeg", 1, JpegAppPTagTable, 0};
const MDNameSpace MDJPEGNameSpace = {"jpegt", 1, JpegAppPTagTable, 0};
const MDNameSpace MDJPEGInterLenNameSpace = {"jinterl", 20, nullptr, 0};
const MDNameSpace MDSUBIFDNameSpace = {"tiff", 3, TiffMDTagTable, 0};
const MDNameSpace MDTIFFNameSpace = {"tiff", 2, TiffMDTagTable, 0};
const MDNameSpace MDEXIFNameSpace = {"exif", 3, ExifPTagTable, 0};
const MDNameSpace MDGPSNameSpace = {"gps", 3, GpsPTagTable, 0};
const MDNameSpace MDINTEROPNameSpace = {"interop", 3, InteropPTagTable, 0};
const MDNameSpace MDJPEGAppJfifNameSpace = {"jpegappjfif", 17, nullptr, 0};
const MDNameSpace MDJPEGAppExifNameSpace = {"jpegappexif", 4, nullptr, 6};
const MDNameSpace MDJPEGAppVqNameSpace = {"jpegappvq", 9, nullptr, 0};
const MDNameSpace MDJPEGAppFpxrNameSpace = {"jpegappFpxr", 10, nullptr, 0};
const MDNameSpace MDJPEGAppXMPNameSpace = {"jpegappXmp", 11, nullptr, 0};
const MDNameSpace MDJPEGAppIccNameSpace = {"jpegappIcc", 21, nullptr, 0};
const MDNameSpace MDJPEGAppEppimNameSpace = {"jpegappEppim", 22, nullptr, 0};
const MDNameSpace MDVQNameSpace = {"vq", 12, VqPTagTable, 0};
const MDNameSpace MDTessalineThumbNameSpace = {"vq", 13, nullptr, 0};
const MDNameSpace MDIptcNameSpace = {"iptc", 14, Iptc2PTagTable, 0};
const MDNameSpace MDFpxrNameSpace = {"fpxr", 15, nullptr, 0};
const MDNameSpace MDXmpNameSpace = {"xmp", 16, nullptr, 0};
const MDNameSpace MDMAKERNOTENameSpace = {"makernote", 6, MakerNotePTagTable, 0};
// The maker records come in two stages under one name: kind 6 goes to Maker1ParseIt and kind 8 to
// Maker3ParseIt. The name alone therefore does not identify a record.
const MDNameSpace MDMAKERNOTENikonNameSpace = {"nikon", 6, MakerNoteNikonPTagTable, 1};
const MDNameSpace MDMAKERNOTECanonNameSpace = {"canon", 6, MakerNoteCanonPTagTable, 1};
const MDNameSpace MDMAKERNOTEFujiNameSpace = {"fuji", 6, MakerNoteFujiPTagTable, 1};
const MDNameSpace MDMAKERNOTEOlympusNameSpace = {"olymp", 6, MakerNoteOlympusPTagTable, 1};
const MDNameSpace MDMAKERNOTESigmaNameSpace = {"sigma", 6, MakerNoteSigmaPTagTable, 1};
const MDNameSpace MDMAKERNOTEFoveonNameSpace = {"foveon", 6, MakerNoteFoveonPTagTable, 1};
const MDNameSpace MDMAKERNOTEMinoltaNameSpace = {"minolta", 6, MakerNoteMinoltaPTagTable, 1};
const MDNameSpace MDMAKERNOTEPentaxNameSpace = {"pentax", 6, MakerNotePentaxPTagTable, 1};
const MDNameSpace MDMAKERNOTEGenericNameSpace = {"generic", 6, MakerNoteGenericPTagTable, 1};
const MDNameSpace MDMAKERNOTENikonE5000NameSpace = {"nikon", 8, MakerNoteNikonE5000PTagTable, 255};
const MDNameSpace MDMAKERNOTENikonE990NameSpace = {"nikon", 8, MakerNoteNikonE990PTagTable, 0};
const MDNameSpace MDMAKERNOTENikonE700NameSpace = {"nikon", 8, MakerNoteNikonE700PTagTable, 255};
const MDNameSpace MDMAKERNOTENikonD1XNameSpace = {"nikon", 8, MakerNoteNikonD1XPTagTable, 0};
const MDNameSpace MDMAKERNOTENikonD100NameSpace = {"nikon", 8, MakerNoteNikonD100PTagTable, 255};
const MDNameSpace MDMAKERNOTENikonD1XSubNameSpace = {"tiff", 3, TiffMDTagTable, 0};
const MDNameSpace MDMAKERNOTENikonAnyNameSpace = {"nikon", 8, MakerNoteNikonAnyPTagTable, 255};
const MDNameSpace MDMAKERNOTECanonPSS300NameSpace = {"canon", 8, MakerNoteCanonAnyPTagTable, 0};
const MDNameSpace MDMAKERNOTECanonAnyNameSpace = {"canon", 8, MakerNoteCanonAnyPTagTable, 255};
const MDNameSpace MDMAKERNOTEFujiAnyNameSpace = {"fuji", 8, MakerNoteFujiAnyPTagTable, 255};
const MDNameSpace MDMAKERNOTEOlympusAnyNameSpace = {"olymp", 8, MakerNoteOlympusAnyPTagTable, 255};
const MDNameSpace MDMAKERNOTEFoveonX10NameSpace = {"foveon", 8, MakerNoteSigmaSD9PTagTable, 255};
const MDNameSpace MDMAKERNOTESigmaSD9NameSpace = {"sigma", 8, MakerNoteSigmaSD9PTagTable, 255};
const MDNameSpace MDMAKERNOTEMinoltaDimage7NameSpace = {"minolta", 8, MakerNoteMinoltaDimage7PTagTable, 255};
const MDNameSpace MDMAKERNOTEPentaxOptioSNameSpace = {"pentax", 8, MakerNotePentaxOptioSPTagTable, 255};
const MDNameSpace MDMAKERNOTEGenericAnyNameSpace = {"generic", 8, MakerNoteGenericAnyPTagTable, 255};
// These two records make no items. Their option tells UpdateChContext which context field to fill:
// 0 for the make, 1 for the model.
const MDNameSpace MDUpdateMakeNameSpace = {"make", 5, nullptr, 0};
const MDNameSpace MDUpdateModelNameSpace = {"model", 5, nullptr, 1};
// clang-format on

void InitMDParseContext(MDParseContext* context) { std::memset(context, 0, sizeof *context); }

// Kind and offset share one key, so the same offset may be parsed once for each kind. Kind 3 at
// offset 0x1A gives 0x30000001A.
bool MDWasVisited(const MDParseContext* context, int kind, uint64_t offset) {
  const uint64_t key = static_cast<uint64_t>(kind) << 32 | (offset & 0xFFFFFFFFu);
  for (int i = 0; i < context->visitedCount; ++i)
    if (context->visited[i] == key)
      return true;
  return false;
}

// A full record answers the same as a repeat. Callers that stop on false thus stay within
// kMDMaxVisited starts per parse, and the array is never overrun.
bool MDFirstVisit(MDParseContext* context, int kind, uint64_t offset) {
  if (MDWasVisited(context, kind, offset) || context->visitedCount >= kMDMaxVisited)
    return false;
  context->visited[context->visitedCount++] =
      static_cast<uint64_t>(kind) << 32 | (offset & 0xFFFFFFFFu);
  return true;
}

_t_MetadataItem* ParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                         const MDNameSpace* ns) {
  // Level kMDMaxParseLevel itself is still parsed; the next one down is refused. A null result
  // does not tell a refusal from a parse that found no items.
  if (ns == nullptr || !MDBoundsValid(bounds) || context->level > kMDMaxParseLevel)
    return nullptr;
  switch (ns->kind) {
  case 1: return JpegParseIt(cache, bounds, context, ns);
  case 2: return TiffParseIt(cache, bounds, context, ns);
  case 3: return IfdParseIt(cache, bounds, context, ns);
  case 4: return JMExifParseIt(cache, bounds, context, ns);
  case 5: return UpdateChContext(cache, bounds, context, ns);
  case 6: return Maker1ParseIt(cache, bounds, context, ns);
  case 8: return Maker3ParseIt(cache, bounds, context, ns);
  case 9: return JMVqParseIt(cache, bounds, context, ns);
  case 10: return JMFpxrParseIt(cache, bounds, context, ns);
  case 11: return JMXmpParseIt(cache, bounds, context, ns);
  case 12: return VqParseIt(cache, bounds, context, ns);
  case 13: return VqThumbParseIt(cache, bounds, context, ns);
  case 14: return IptcParseIt(cache, bounds, context, ns);
  case 15: return FpxrParseIt(cache, bounds, context, ns);
  case 16: return XmpParseIt(cache, bounds, context, ns);
  case 17: return JMJfifParseIt(cache, bounds, context, ns);
  case 20: return JpegLenParseIt(cache, bounds, context, ns);
  case 21: return JMIccParseIt(cache, bounds, context, ns);
  case 22: return JMEppimParseIt(cache, bounds, context, ns);
  default: return nullptr;
  }
}

_t_MetadataItem* MDSubParse(MDFileCache* cache, const MDParseBounds& bounds,
                            MDParseContext* context, const MDNameSpace* ns, _t_MetadataItem* item) {
  // Only the level is restored afterwards. currentItem keeps this item, or one set by a nested
  // sub-parse, so code that needs its own item after the call must hold its own pointer.
  context->currentItem = item;
  ++context->level;
  _t_MetadataItem* children = ParseIt(cache, bounds, context, ns);
  --context->level;
  return children;
}

// Stores the current item's text in the shared context, where later parsers can read the camera's
// make or model, and returns no children.
_t_MetadataItem* UpdateChContext(MDFileCache*, MDParseBounds, MDParseContext* context,
                                 const MDNameSpace* ns) {
  // The item's text: its value bytes when they are a terminated text, else
  // their converted copy, so a lookup never reads past the value.
  _t_MetadataItem* item = context->currentItem;
  // The context borrows the pointer and copies nothing: the item must already have been decoded,
  // and its text must outlive the use of the context.
  if (item != nullptr)
    (ns->option == 0 ? context->cameraMake : context->cameraModel) = item->text;
  return nullptr;
}

// Items ----------------------------------------------------------------------------------

void InitMetadataItem(_t_MetadataItem* item) {
  std::memset(item, 0, sizeof *item);
  // A fresh item's text is never null, even if decoding never runs.
  item->text = MDEmptyText;
}

// Returns null when memory runs out. The namespace, name and data pointers are stored as given, so
// the caller keeps them alive or passes flags that state ownership.
_t_MetadataItem* CreateMetadataItem(const char* ns, const char* name, uint32_t flags, uint16_t tag,
                                    uint16_t type, int32_t count, uint8_t* data) {
  auto* item = static_cast<_t_MetadataItem*>(MDBasicMalloc(sizeof(_t_MetadataItem)));
  if (item == nullptr)
    return nullptr;
  InitMetadataItem(item);
  item->ns = ns;
  item->name = name;
  // Types from 16 up, including the 0xFFFF that LookupMDType returns for no match, get no type
  // name.
  item->typeName = type < 16 ? MDTypeName[type] : nullptr;
  item->flags = flags;
  item->tag = tag;
  item->type = type;
  // The count becomes the item's length, which GetIFDIntN compares with byte positions, so for
  // data read that way it must be in bytes, not in values.
  item->length = count;
  item->data = data;
  return item;
}

bool MDNameAndDecode(MDParseContext* context, _t_MetadataItem* item, const MDTagDescriptor* row,
                     const char* unknownFormat) {
  if (row != nullptr) {
    item->name = row->name;
    item->label = row->label;
    // The row's flags are added to those the item has, so a byte order flag set at creation
    // survives, and they are in place before decoding starts.
    item->flags |= row->flags;
  } else {
    // Eight bytes hold either format: " %04x" needs six with its terminator, and " %d" needs seven
    // for the largest tag, 65535.
    auto* name = static_cast<char*>(MDBasicMalloc(8));
    if (name == nullptr)
      return false;
    if (std::strcmp(unknownFormat, " %04x") == 0) {
      static const char kHex[] = "0123456789abcdef";
      name[0] = ' ';
      // Takes the tag's four bits at a time from the top, so tag 0x010F becomes " 010f", the same
      // text the format would give.
      for (int i = 0; i < 4; ++i)
        name[1 + i] = kHex[item->tag >> (12 - 4 * i) & 15];
      name[5] = '\0';
    } else {
      std::snprintf(name, 8, unknownFormat, item->tag);
    }
    item->name = name;
    // Marks the name as allocated for this item, in contrast to a row's name, which belongs to the
    // table.
    item->flags |= kMDOwnsName;
  }
  if (row != nullptr && row->decode != nullptr)
    MDNonStandardDecode(context, item, row->decode);
  else
    MDStandardDecode(context, item);
  return true;
}

// Lookups -----------------------------------------------------------------------------------

namespace {

// A long tag table's rows by tag, the first row of each tag, made once; the
// tags sit apart from the rows so that a search reads one short array.
class TagIndex {
public:
  explicit TagIndex(const MDTagDescriptor* table) {
    std::vector<const MDTagDescriptor*> rows;
    for (const MDTagDescriptor* row = table; row->name != nullptr; ++row)
      rows.push_back(row);
    // The sort must be stable: rows with equal tags keep their table order, so the loop below
    // keeps the row that a plain scan would find first. Tags 5, 3, 5 end up as 3, 5, with the 5
    // pointing at the first row.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MDTagDescriptor* a, const MDTagDescriptor* b) { return a->tag < b->tag; });
    for (const MDTagDescriptor* row : rows) {
      if (!mTags.empty() && mTags.back() == row->tag)
        continue;
      mTags.push_back(row->tag);
      mRows.push_back(row);
    }
  }
  const MDTagDescriptor* Find(uint16_t tag) const {
    const auto it = std::lower_bound(mTags.begin(), mTags.end(), tag);
    // Position i in mTags and position i in mRows describe the same row.
    return it != mTags.end() && *it == tag ? mRows[static_cast<size_t>(it - mTags.begin())] : nullptr;
  }

private:
  std::vector<uint16_t> mTags;
  std::vector<const MDTagDescriptor*> mRows;
};

// The tables every file's parse and interchange search; short ones are scanned.
const TagIndex* IndexOf(const MDTagDescriptor* table) {
  // Tables are recognised by address, and each index is built on the first search of its table. A
  // table left out here still works, since LookupMDTag then scans it.
  if (table == TiffMDTagTable) {
    static const TagIndex index(TiffMDTagTable);
    return &index;
  }
  if (table == ExifPTagTable) {
    static const TagIndex index(ExifPTagTable);
    return &index;
  }
  if (table == GpsPTagTable) {
    static const TagIndex index(GpsPTagTable);
    return &index;
  }
  if (table == VqPTagTable) {
    static const TagIndex index(VqPTagTable);
    return &index;
  }
  if (table == Iptc2PTagTable) {
    static const TagIndex index(Iptc2PTagTable);
    return &index;
  }
  if (table == JpegMDTagTable) {
    static const TagIndex index(JpegMDTagTable);
    return &index;
  }
  return nullptr;
}

} // namespace

const MDTagDescriptor* LookupMDTag(uint16_t tag, const MDTagDescriptor* table) {
  if (table == nullptr)
    return nullptr;
  if (const TagIndex* index = IndexOf(table))
    return index->Find(tag);
  // Like the index, the scan returns the first row with the tag, so moving a table between the two
  // ways changes no result.
  for (; table->name != nullptr; ++table)
    if (table->tag == tag)
      return table;
  return nullptr;
}

const MDTagDescriptor* LookupMDName(const char* text, const MDTagDescriptor* table) {
  if (text == nullptr || table == nullptr)
    return nullptr;
  // A row with an empty name also ends the search and is returned, so it serves as a catch-all for
  // unmatched names. Null comes back only when the null-name row is reached.
  while (table->name != nullptr && table->name[0] != '\0' && std::strcmp(table->name, text) != 0)
    ++table;
  return table->name != nullptr ? table : nullptr;
}

// Follows the rule of LookupMDName: an empty namespace matches everything, so rows behind it are
// never reached. The table itself must not be null.
const MDNameSpaceTag* LookupMDNs(const char* ns, const MDNameSpaceTag* table) {
  if (ns == nullptr)
    return nullptr;
  while (table->ns != nullptr && table->ns[0] != '\0' && std::strcmp(table->ns, ns) != 0)
    ++table;
  return table->ns != nullptr ? table : nullptr;
}

const MDNameSpaceCreate* LookupMDCreate(const char* ns, const MDNameSpaceCreate* table) {
  if (ns == nullptr)
    return nullptr;
  while (table->ns != nullptr && table->ns[0] != '\0' && std::strcmp(table->ns, ns) != 0)
    ++table;
  return table->ns != nullptr ? table : nullptr;
}

// Returns the position in the list, which serves as the type number. An empty entry matches any
// name: with entries "A", "B" and "", the name "C" gives 2. 0xFFFF means no match.
uint16_t LookupMDType(const char* typeName, const char* const* list) {
  if (typeName == nullptr)
    return 0xFFFF;
  for (uint16_t i = 0; list[i] != nullptr; ++i)
    if (list[i][0] == '\0' || std::strcmp(list[i], typeName) == 0)
      return i;
  return 0xFFFF;
}

// Unlike the name lookups this has no catch-all row; a value without a row gives null.
const MDEnumRow* LookupMDVal(uint16_t value, const MDEnumRow* table) {
  if (table == nullptr)
    return nullptr;
  for (; table->text != nullptr; ++table)
    if (table->value == value)
      return table;
  return nullptr;
}

// Reads one integer from the item's raw bytes in the item's own byte order. Missing data, a
// negative index, an unknown size or a value past the end all give 0, so a caller cannot tell
// those from a stored 0.
int32_t GetIFDIntN(const _t_MetadataItem* item, int index) {
  if (item == nullptr || item->data == nullptr || index < 0)
    return 0;
  const int size = item->type < 18 ? MDTypeByteSize[item->type] : 0;
  const int bigEndian = (item->flags & kMDBigEndian) ? 1 : 0;
  // Eight-byte types are stepped in four-byte halves, so for a rational index 0 is the numerator
  // and index 1 the denominator. The 64-bit product keeps a large index from overflowing. For a
  // two-byte type, index 3 starts at byte 6 and needs a length of at least 8.
  const int64_t at = static_cast<int64_t>(index) * (size == 8 ? 4 : size);
  switch (size) {
  case 1: return at + 1 <= item->length ? item->data[at] : 0;
  case 2:
    return at + 2 <= item->length ? static_cast<int32_t>(Endian2P(item->data + at, bigEndian)) : 0;
  case 4:
  case 8:
    // Unsigned values of 0x80000000 and above come out negative.
    return at + 4 <= item->length ? static_cast<int32_t>(Endian4P(item->data + at, bigEndian)) : 0;
  default: return 0;
  }
}

int32_t GetIFDInt(const _t_MetadataItem* item) { return GetIFDIntN(item, 0); }
