//===- core/cache/CacheElementProperties.cpp - Members set by name --===//
//
// Script models fill their nodes' infosets one member at a time, by the
// same names the infosets answer. A listed name whose value has another
// type throws boost::bad_get before anything changes; the status of the
// infoset is never touched (the script reports it separately).
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <boost/variant/get.hpp>

#include "core/services/DateConversions.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

using boost::get;
using Tarvo::CMutexLocker;
using Tarvo::CString;
using PixelsRef = boost::shared_ptr<Velmira::Pixels>;

namespace {

// Ties the name a script uses to the mask it stands for within one word of an infoset. The mask
// means something only together with its table, because the same value occurs in several of them.
struct NamedBit {
  const char* name;
  uint32_t bit;
};

// Linear search over one table. The pointer returned leads into a constexpr table of static
// storage, so it stays valid after the call. Null means the name is not in this table, which lets
// the callers' else-if chains go on to the next one. "isHidden" looked up in kImmediateBits, for
// example, gives the entry with 0x40.
const NamedBit* CacheElementPropertiesFindBit(const NamedBit* table, size_t count, const CString& name) {
  for (size_t i = 0; i < count; ++i)
    if (name.EqualsASCII(table[i].name))
      return &table[i];
  return nullptr;
}

constexpr NamedBit kImmediateBits[] = {
    {"isApplication", 0x1},   {"isContainer", 0x4},
    {"isDeleted", 0x8},       {"isHidden", 0x40},
    {"isLink", 0x80},         {"isPackage", 0x400},
    {"isAssortment", 0x4000}, {"isArbitraryCollection", 0x800000},
};

// Capabilities and flags are separate words of the item infoset, so their masks may coincide: 0x10
// is canBeDragSource here but isExternalEditInProgress in kItemFlags. An entry put in the wrong
// table would switch an unrelated bit.
constexpr NamedBit kItemCapabilities[] = {
    {"canCreateNewContainer", 0x2}, {"canDelete", 0x4},
    {"canDuplicate", 0x8},          {"canBeDragSource", 0x10},
    {"canBeDropTarget", 0x20},      {"canEject", 0x40},
    {"canExpunge", 0x80},           {"canGetFileUrl", 0x100},
    {"canSearch", 0x8000},          {"canSetName", 0x10000},
    {"canCreateNewLink", 0x40000},  {"canOpen", 0x800000},
    {"canLock", 0x1000000},
};

constexpr NamedBit kItemFlags[] = {
    {"isExternalEditInProgress", 0x10}, {"isLinkToContainer", 0x100},
    {"isLockedByUser", 0x200},          {"isPhysicalFile", 0x10000},
    {"isNeverWritable", 0x40000},       {"noWritePermission", 0x80000},
};

// hasSubContainers is left out because it lives in the content infoset's flags word, not among its
// capabilities; SetPropertyValue handles it by hand.
constexpr NamedBit kContentCapabilities[] = {
    {"canDoGloam", 0x1},       {"canGetThumbnail", 0x200},  {"canGetPreview", 0x400},
    {"canGetFullSize", 0x800}, {"canGetXmp", 0x1000},       {"canSetXmp", 0x2000},
    {"canRotate", 0x4000},     {"canLabelOrRate", 0x20000}, {"canGetQuickPreview", 0x100000},
    {"canPublish", 0x200000},  {"possibleGloam", 0x400000},
};

// Together these give 0x1300000, the mask CacheElementRecord.cpp uses to pick the quick metadata
// bits out of a row word shared with the content, thumbnail and preview flags. A bit added here
// comes back from a row only if that mask has it too, and it must not collide with 0x20, 0x20000
// or 0x400000.
constexpr NamedBit kQuickMetadataBits[] = {
    {"hasCrop", 0x100000}, {"hasRawSettings", 0x200000}, {"hasIngredients", 0x1000000}};

// A macro because sizeof has to see the array itself; table must be an array's name, since a
// pointer would give a wrong count.
#define KELVRA_BIT(table, name) CacheElementPropertiesFindBit(table, sizeof(table) / sizeof(table[0]), name)

/// The low 32 bits of the integer value.
int32_t Int32(const InfosetValue& value) { return static_cast<int32_t>(get<int64_t>(value)); }

} // namespace

// The kind picks the infoset and property the member in it; extensionName and name matter for
// custom infosets only. Each value is unpacked as the setter's argument, so a type mismatch throws
// before the setter runs. Where the infoset is missing, most kinds return before looking at the
// value, and then even a wrong type passes silently.
void CacheElement::SetPropertyValue(int32_t kind, const CString& extensionName, const CString& name,
                                    const CString& property, const InfosetValue& value) {
  switch (kind) {
  case kCustomInfoset: {
    // The lookup is done before fLock is taken, and the lock covers just the member change. The
    // reference held in custom keeps the infoset alive in between.
    if (InfosetRef custom = FindCustomInfoset(extensionName, name)) {
      CMutexLocker hold(fLock);
      if (auto* member = dynamic_cast<CustomInfoset*>(custom.get()))
        member->SetMember(property, value);
    }
    return;
  }
  case kImmediateInfoset: {
    auto immediate = GetImmediateInfoset();
    if (!immediate)
      return;
    // sortIndex takes a text despite its name. A property that matches nothing reaches the last
    // else, which still demands a bool: a bool is dropped, another type throws.
    if (property.EqualsASCII("name"))
      immediate->SetName(get<CString>(value));
    else if (property.EqualsASCII("size"))
      immediate->SetSize(static_cast<uint64_t>(get<int64_t>(value)));
    else if (property.EqualsASCII("creationDate"))
      immediate->SetCreationDate(get<int64_t>(value));
    else if (property.EqualsASCII("modificationDate"))
      immediate->SetModificationDate(get<int64_t>(value));
    else if (property.EqualsASCII("sortIndex"))
      immediate->SetSortName(get<CString>(value));
    else if (property.EqualsASCII("displayPath"))
      immediate->SetDisplayPath(get<CString>(value));
    else if (property.EqualsASCII("fileUrl"))
      immediate->SetFileUrl(get<CString>(value));
    else if (const NamedBit* bit = KELVRA_BIT(kImmediateBits, property))
      get<bool>(value) ? immediate->AddDescriptors(bit->bit)
                       : immediate->RemoveDescriptors(bit->bit);
    else
      (void)get<bool>(value);
    return;
  }
  case kItemInfoset: {
    auto item = GetItemInfoset();
    if (!item)
      return;
    // Capabilities are tried first, then flags; no name is in both tables, so the order decides
    // nothing.
    if (const NamedBit* bit = KELVRA_BIT(kItemCapabilities, property))
      get<bool>(value) ? item->AddCapabilities(bit->bit) : item->RemoveCapabilities(bit->bit);
    else if (const NamedBit* flag = KELVRA_BIT(kItemFlags, property))
      get<bool>(value) ? item->AddDescriptors(flag->bit) : item->RemoveDescriptors(flag->bit);
    else
      (void)get<bool>(value);
    return;
  }
  case kItemContentInfoset: {
    auto content = GetItemContentInfoset();
    if (!content)
      return;
    // A page count is cut to 32 bits and then raised to at least 1: 0 and -3 both become 1, and so
    // does 4294967296, whose low 32 bits are 0.
    if (property.EqualsASCII("fileFormat"))
      content->SetFileFormat(get<CString>(value));
    else if (property.EqualsASCII("mimeType"))
      content->SetMimeType(get<CString>(value));
    else if (property.EqualsASCII("tooltip"))
      content->SetTooltip(get<CString>(value));
    else if (property.EqualsASCII("pageCount"))
      content->SetPageCount(std::max<int32_t>(Int32(value), 1));
    else if (property.EqualsASCII("dynamicMediaType"))
      content->SetDynamicMediaType(static_cast<uint32_t>(Int32(value)));
    else if (property.EqualsASCII("hasSubContainers"))
      get<bool>(value) ? content->AddFlags(0x20) : content->RemoveFlags(0x20);
    else if (const NamedBit* bit = KELVRA_BIT(kContentCapabilities, property))
      get<bool>(value) ? content->AddCapabilities(bit->bit) : content->RemoveCapabilities(bit->bit);
    else
      (void)get<bool>(value);
    return;
  }
  case kIconInfoset: {
    auto icon = GetIconInfoset();
    if (!icon)
      return;
    // Unlike the three kinds above, an unlisted name is ignored here whatever the type of its
    // value.
    if (property.EqualsASCII("icon"))
      icon->SetIcon(get<boost::shared_ptr<Tarvo::CMaskIcon>>(value));
    else if (property.EqualsASCII("bitmap"))
      icon->SetBitmap(get<PixelsRef>(value));
    return;
  }
  case kBadgesInfoset: {
    if (property.EqualsASCII("badges"))
      if (auto badges = GetBadgesInfoset())
        badges->SetBadges(get<std::vector<Badge>>(value));
    return;
  }
  case kThumbnailInfoset: {
    if (property.EqualsASCII("thumbnail")) {
      // Unpacked first, so that a wrong type throws before SetThumbnail is entered. Pixels go
      // through the element's own method, while the quality flag below is set on the infoset
      // directly.
      PixelsRef pixels = get<PixelsRef>(value);
      SetThumbnail(pixels);
    } else if (property.EqualsASCII("hasHighQualityThumbnail")) {
      if (auto thumbnail = GetThumbnailInfoset())
        get<bool>(value) ? thumbnail->AddFlags(0x20000) : thumbnail->RemoveFlags(0x20000);
    }
    return;
  }
  case kPreviewInfoset: {
    if (property.EqualsASCII("preview")) {
      PixelsRef pixels = get<PixelsRef>(value);
      // SetPreview takes the pixels as its second argument, SetFullsize as its first; the other
      // argument is null in both calls.
      SetPreview(nullptr, pixels);
    } else if (property.EqualsASCII("hasHighQualityPreview")) {
      if (auto preview = GetPreviewInfoset())
        get<bool>(value) ? preview->AddFlags(0x400000) : preview->RemoveFlags(0x400000);
    }
    return;
  }
  case kFullsizeInfoset: {
    if (property.EqualsASCII("fullsize"))
      SetFullsize(get<PixelsRef>(value), nullptr);
    return;
  }
  case kMetadataInfoset: {
    if (property.EqualsASCII("metadata"))
      if (auto metadata = GetMetadataInfoset())
        metadata->SetMetadata(get<boost::shared_ptr<Metadata>>(value));
    return;
  }
  case kLinkTargetInfoset: {
    if (property.EqualsASCII("linkTarget"))
      if (auto link = GetLinkTargetInfoset())
        link->SetLinkTarget(get<CString>(value));
    return;
  }
  case kGloamInfoset: {
    if (!property.EqualsASCII("rawSupportType"))
      return;
    auto gloam = GetGloamInfoset();
    // The pointer form of get answers null for another type instead of throwing, so an integer can
    // be tried before a text. A value that is neither throws at the get<CString> below, even when
    // there is no infoset to change.
    if (const int64_t* number = get<int64_t>(&value)) {
      if (gloam)
        gloam->SetRawSupportType(static_cast<uint32_t>(*number));
      return;
    }
    // A text gives the value of its first character as a digit; an empty
    // text or another first character changes nothing.
    const std::string text = get<CString>(value).UTF8String();
    // "7" gives 7 and "12" gives 1.
    if (gloam && !text.empty() && text[0] >= '0' && text[0] <= '9')
      gloam->SetRawSupportType(static_cast<uint32_t>(text[0] - '0'));
    return;
  }
  case kQuickMetadataInfoset: {
    auto quick = GetQuickMetadataInfoset();
    if (!quick)
      return;
    if (property.EqualsASCII("width"))
      quick->SetWidth(Int32(value));
    else if (property.EqualsASCII("height"))
      quick->SetHeight(Int32(value));
    else if (property.EqualsASCII("rotation"))
      quick->SetRotation(Int32(value));
    else if (property.EqualsASCII("rating"))
      quick->SetRating(Int32(value));
    else if (property.EqualsASCII("xResolution"))
      quick->SetXResolution(static_cast<uint32_t>(Int32(value)));
    else if (property.EqualsASCII("yResolution"))
      quick->SetYResolution(static_cast<uint32_t>(Int32(value)));
    else if (property.EqualsASCII("colorMode"))
      quick->SetColorMode(Int32(value));
    else if (property.EqualsASCII("label"))
      quick->SetLabel(get<CString>(value));
    else if (property.EqualsASCII("colorProfile"))
      quick->SetColorProfile(get<CString>(value));
    else if (property.EqualsASCII("bitDepth"))
      quick->SetBitDepth(get<CString>(value));
    else if (property.EqualsASCII("bestCreationDate")) {
      // The script hands over an integer date, while the infoset keeps an XMP_DateTime, hence the
      // conversion.
      XMP_DateTime date;
      LongDateTimeToXMPDateTime(get<int64_t>(value), date);
      quick->SetBestCreationDate(date);
    } else if (const NamedBit* bit = KELVRA_BIT(kQuickMetadataBits, property)) {
      get<bool>(value) ? quick->AddDescriptors(bit->bit) : quick->RemoveDescriptors(bit->bit);
    }
    return;
  }
  default: return; // children and unknown kinds: nothing can be set
  }
}

} // namespace KelvraCore
