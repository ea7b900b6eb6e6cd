//===- core/nodes/InfosetDescriptions.cpp - Member types of the kinds -----===//

#include "core/nodes/InfosetDescriptions.h"

#include <array>

namespace KelvraCore {

namespace {

// One row of the member list. The kind selects the table the row is entered in, and the two texts
// become its key and value. Both pointers refer to string literals, so rows own nothing.
struct MemberEntry {
  uint32_t kind;
  const char* name;
  const char* type;
};

const char kString[] = "String";
const char kSize[] = "SizeInBytes";
const char kDate[] = "Date";
const char kBoolean[] = "Boolean";
const char kInteger[] = "Integer";
const char kUnsigned[] = "Unsigned Integer";
const char kBitmap[] = "BitmapData";

// In the order they are entered.
const MemberEntry kMembers[] = {
    {1, "name", kString},
    {1, "size", kSize},
    {1, "creationDate", kDate},
    {1, "modificationDate", kDate},
    {1, "isHidden", kBoolean},
    {1, "isLink", kBoolean},
    {1, "isPackage", kBoolean},
    {1, "isDeleted", kBoolean},
    {1, "isApplication", kBoolean},
    {1, "isContainer", kBoolean},
    {1, "isAssortment", kBoolean},
    {1, "isArbitraryCollection", kBoolean},
    {1, "sortIndex", kString},
    {1, "fileUrl", kString},
    {1, "displayPath", kString},
    {1, "descriptors", kInteger},

    {2, "canCreateNewContainer", kBoolean},
    {2, "canCreateNewLink", kBoolean},
    {2, "canDelete", kBoolean},
    {2, "canDuplicate", kBoolean},
    {2, "canBeDragSource", kBoolean},
    {2, "canBeDropTarget", kBoolean},
    {2, "canExpunge", kBoolean},
    {2, "canGetFileUrl", kBoolean},
    {2, "canSearch", kBoolean},
    {2, "canEject", kBoolean},
    {2, "canSetName", kBoolean},
    {2, "canOpen", kBoolean},
    {2, "canLock", kBoolean},
    {2, "isExternalEditInProgress", kBoolean},
    {2, "isLinkToContainer", kBoolean},
    {2, "isLockedByUser", kBoolean},
    {2, "isPhysicalFile", kBoolean},
    {2, "isNeverWritable", kBoolean},
    {2, "noWritePermission", kBoolean},
    {2, "canPublish", kBoolean},
    {2, "capabilities", kInteger},
    {2, "descriptors", kInteger},

    {3, "fileFormat", kString},
    {3, "mimeType", kString},
    {3, "pageCount", kInteger},
    {3, "tooltip", kString},
    {3, "dynamicMediaType", kInteger},
    {3, "hasSubContainers", kBoolean},
    {3, "canDoGloam", kBoolean},
    {3, "possibleGloam", kBoolean},
    {3, "canRotate", kBoolean},
    {3, "canGetThumbnail", kBoolean},
    {3, "canGetPreview", kBoolean},
    {3, "canGetQuickPreview", kBoolean},
    {3, "canGetFullSize", kBoolean},
    {3, "canGetXmp", kBoolean},
    {3, "canSetXmp", kBoolean},
    {3, "canLabelOrRate", kBoolean},
    {3, "capabilities", kInteger},

    {4, "icon", kBitmap},
    {4, "bitmap", kBitmap},

    {5, "badges", "Array of Badge"},

    {6, "children", "Array of Thumbnail"},

    {7, "thumbnail", kBitmap},
    {7, "hasHighQualityThumbnail", kBoolean},

    {8, "preview", kBitmap},
    {8, "hasHighQualityPreview", kBoolean},

    {9, "fullsize", kBitmap},

    {10, "metadata", "Metadata"},

    {11, "linkTarget", kString},

    {12, "rawSupportType", kUnsigned},

    {13, "width", kInteger},
    {13, "height", kInteger},
    {13, "rotation", kInteger},
    {13, "rating", kInteger},
    {13, "label", kString},
    {13, "hasCrop", kBoolean},
    {13, "hasRawSettings", kBoolean},
    {13, "colorMode", kInteger},
    {13, "xResolution", kInteger},
    {13, "yResolution", kInteger},
    {13, "colorProfile", kString},
    {13, "bestCreationDate", kDate},
    {13, "bitDepth", kString},
    {13, "descriptors", kInteger},
};

// Never destroyed: infosets refer to their kind's table without holding
// it, to the very end of the process.
std::array<MemberTypeTableRef, kInfosetKindCount>& Tables() {
  // The array is built on the first call, and the language guarantees that concurrent first calls
  // build it once. Nothing deletes it, so references to its slots outlast the destructors of
  // static objects that still hold infosets.
  static auto* tables = [] {
    auto* made = new std::array<MemberTypeTableRef, kInfosetKindCount>();
    // Slot 0 stays null and each other slot gets its own empty map. The slots are not reassigned
    // afterwards, so an infoset made before the maps are filled sees the entries once they are
    // there.
    for (uint32_t kind = 1; kind < kInfosetKindCount; ++kind)
      (*made)[kind] = boost::shared_ptr<MemberTypeTable>(new MemberTypeTable);
    return made;
  }();
  return *tables;
}

// Indexed by kind, with slot 0 left empty. Access takes no lock, so filling and releasing must not
// overlap with readers.
std::array<InfosetRef, kInfosetKindCount> gDescriptions;

} // namespace

// Returns a counted copy of the pointer, whereas KindMemberTypeTable returns a reference to the
// slot itself.
MemberTypeTableRef GetMemberTypeTable(uint32_t kind) { return KindMemberTypeTable(kind); }

const MemberTypeTableRef& KindMemberTypeTable(uint32_t kind) {
  // Allocated and never freed, like the tables, so the reference returned for a kind without a
  // table stays valid too.
  static const MemberTypeTableRef* const none = new MemberTypeTableRef();
  // The bound protects the array index: 13 reaches the last slot, while 14 answers the null
  // reference.
  if (kind == kCustomInfoset || kind >= kInfosetKindCount)
    return *none;
  return Tables()[kind];
}

void MakeInfosetDescriptions() {
  for (uint32_t kind = 1; kind < kInfosetKindCount; ++kind) {
    const MemberTypeTableRef table = GetMemberTypeTable(kind);
    // The whole list is scanned once per kind, so a kind's rows need not stand together. For kind
    // 5 just the "badges" row matches, and its table gets one entry, "Array of Badge". A repeated
    // name within a kind would keep the later row's type. Running this again assigns the same
    // entries in the same maps, so infosets that refer to them stay valid.
    for (const MemberEntry& member : kMembers)
      if (member.kind == kind)
        (*table)[Tarvo::CString(member.name)] = Tarvo::CString(member.type);
    // The table passed is the kind's own, so the new infoset recognises it by pointer and needs no
    // record of extra fields.
    gDescriptions[kind] = Infoset::Create(kind, table);
  }
}

void ReleaseInfosetDescriptions() {
  // Only this array's references are dropped. A description that someone else still holds lives
  // on, and its member types stay readable because the tables are left alone.
  for (InfosetRef& description : gDescriptions)
    description.reset();
}

InfosetRef GetInfosetDescription(uint32_t kind) {
  // Kind 0 passes this test, but its slot is never filled, so it also gives an empty reference.
  if (kind >= kInfosetKindCount)
    return InfosetRef();
  return gDescriptions[kind];
}

void AppendInfosetDescriptions(std::vector<InfosetRef>& list) {
  for (uint32_t kind = 1; kind < kInfosetKindCount; ++kind)
    if (gDescriptions[kind])
      list.push_back(gDescriptions[kind]);
}

} // namespace KelvraCore
