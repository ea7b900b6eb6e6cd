// Metadata library: XMP back into native values, the packet, the IPTC block and the digests.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <initializer_list>
#include <set>
#include <tuple>
#include <vector>
#include <utility>

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"

namespace {

// The list ends with nullptr because translateXMPToNative walks it without a length. Each name
// serves twice: as the property in the TIFF XMP namespace and as the item name in the pool's
// "tiff" namespace, so both spellings must agree.
const char* const sTIFF_WritebackProps[] = {"Orientation", "XResolution",      "YResolution", "ResolutionUnit", "DateTime",
                                            "ImageDescription", "Software",    "Artist",      "Copyright",      nullptr};
const char* const sEXIF_WritebackProps[] = {"UserComment", "RelatedSoundFile", nullptr};
// A name listed here also needs a row in kIptcWrites, since writeIPTCItem returns false without
// touching the pool when it finds none.
const char* const sIPTC_WritebackProps[] = {"Title",   "Urgency",  "Category",       "SupplementalCategories",
                                            "Keywords", "Instructions", "DateCreated", "Author",
                                            "AuthorsPosition", "City", "State",        "Country",
                                            "TransmissionReference", "Headline", "Credit", "Source",
                                            "Copyright", "Caption", "CaptionWriter",  nullptr};

// The kind decides how writeIPTCItem reads the XMP and fills the pool: text and date give one
// dataset from one value, while repeated gives one dataset per array item.
enum IptcKind { kIptcText, kIptcInteger, kIptcRepeated, kIptcDate };
struct IptcWrite {
  const char* xmpName;
  const char* poolName;
  IptcKind kind;
};
// XMP and pool names often differ, so the row translates between them: "Author" is stored as
// "ByLine" and "Caption" as "CaptionAbstract".
const IptcWrite kIptcWrites[] = {
    {"Title", "ObjectName", kIptcText},
    {"Urgency", "Urgency", kIptcInteger},
    {"Category", "Category", kIptcText},
    {"SupplementalCategories", "SupplementalCategory", kIptcRepeated},
    {"Keywords", "Keywords", kIptcRepeated},
    {"Instructions", "SpecialInstructions", kIptcText},
    {"DateCreated", "DateCreated", kIptcDate},
    {"Author", "ByLine", kIptcText},
    {"AuthorsPosition", "ByLineTitle", kIptcText},
    {"City", "City", kIptcText},
    {"State", "ProvinceState", kIptcText},
    {"Country", "CountryPrimaryLocationName", kIptcText},
    {"TransmissionReference", "OriginalTransmissionReference", kIptcText},
    {"Headline", "Headline", kIptcText},
    {"Credit", "Credit", kIptcText},
    {"Source", "Source", kIptcText},
    {"Copyright", "CopyrightNotice", kIptcText},
    {"Caption", "CaptionAbstract", kIptcText},
    {"CaptionWriter", "WriterEditor", kIptcText},
};

// The property an alias stands for, compared whole.
std::pair<const char*, const char*> Base(const char* ns, const char* name) {
  // Comparing the base property catches edits to any part of it. A second creator added to
  // dc:creator would be missed if only the single value seen through tiff:Artist were compared.
  // Two aliases may share a base, so one change to dc:creator triggers both the TIFF Artist and
  // the IPTC Author write.
  static const struct {
    const char* ns;
    const char* name;
    const char* baseNs;
    const char* baseName;
  } kAliases[] = {
      {kXMP_NS_TIFF, "Artist", kXMP_NS_DC, "creator"},
      {kXMP_NS_TIFF, "Copyright", kXMP_NS_DC, "rights"},
      {kXMP_NS_TIFF, "ImageDescription", kXMP_NS_DC, "description"},
      {kXMP_NS_TIFF, "DateTime", kXMP_NS_XMP, "ModifyDate"},
      {kXMP_NS_TIFF, "Software", kXMP_NS_XMP, "CreatorTool"},
      {kXMP_NS_Tessaline, "Author", kXMP_NS_DC, "creator"},
      {kXMP_NS_Tessaline, "Caption", kXMP_NS_DC, "description"},
      {kXMP_NS_Tessaline, "Copyright", kXMP_NS_DC, "rights"},
      {kXMP_NS_Tessaline, "Keywords", kXMP_NS_DC, "subject"},
      {kXMP_NS_Tessaline, "Title", kXMP_NS_DC, "title"},
  };
  for (const auto& a : kAliases)
    if (std::strcmp(a.ns, ns) == 0 && std::strcmp(a.name, name) == 0)
      return {a.baseNs, a.baseName};
  // A property that is no alias stands for itself. The pair then holds the caller's own pointers,
  // so it must not outlive the arguments.
  return {ns, name};
}

// An exception from the toolkit counts as "absent". Callers act on that answer: writeNativeItem
// removes the native value of an absent property.
bool MDInterchangeWriteExists(const SXMPMeta& x, const char* ns, const char* name) {
  try {
    return x.DoesPropertyExist(ns, name);
  } catch (...) {
    return false;
  }
}

// Each call to DeleteMDProp is repeated until it reports something other than success, which
// clears repeated datasets such as Keywords. The guard bounds the loop at 100000 rounds.
void DeleteAll(_t_MetadataPool* pool, const char* ns, const char* name) {
  for (int guard = 0; guard < 100000 && DeleteMDProp(pool, ns, name, nullptr, nullptr) == kMDNoErr; ++guard) {
  }
}

// The lookup's result code is dropped. The pointer starts as null, so a lookup that sets nothing
// yields null, and callers test for that.
_t_MetadataItem* MDInterchangeWriteItem(_t_MetadataPool* pool, const char* ns, const char* name) {
  _t_MetadataItem* item = nullptr;
  GetMDProp(pool, ns, name, nullptr, nullptr, &item);
  return item;
}

// Null equals nothing, not even another null, so items lacking a namespace, name or text cannot
// match each other by accident.
bool MDInterchangeWriteSame(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The item whose child `target` is, below `item`.
_t_MetadataItem* ParentOf(_t_MetadataItem* item, const _t_MetadataItem* target) {
  // The search goes through the siblings, testing an item's direct children before descending into
  // them. A target at the top level has no parent and gives null.
  for (; item != nullptr; item = item->next) {
    for (const _t_MetadataItem* c = item->child; c != nullptr; c = c->next)
      if (c == target)
        return item;
    if (_t_MetadataItem* found = ParentOf(item->child, target))
      return found;
  }
  return nullptr;
}

// The containers of XMP packets: a JPEG segment with the packet identifier,
// a TIFF tag, an image resource.
bool IsPacketContainer(const _t_MetadataItem* item) {
  // JPEG containers are told apart by their identifier text, whereas the TIFF tag and the image
  // resource are recognised by item name.
  return (MDInterchangeWriteSame(item->ns, "jpeg") && MDInterchangeWriteSame(item->text, kMDXmpJpegIdentifier)) ||
         ((MDInterchangeWriteSame(item->ns, "tiff") || MDInterchangeWriteSame(item->ns, "vq")) && MDInterchangeWriteSame(item->name, "XMPMetadata"));
}

// Marks deleted every live container below `item` of the same kind as
// `kept` that holds a packet.
void DropOtherPackets(_t_MetadataItem* item, const _t_MetadataItem* kept) {
  // Containers are flagged rather than unlinked, so the lists being walked stay intact.
  for (; item != nullptr; item = item->next) {
    if (item->flags & kMDDeleted)
      continue;
    // Namespace and name must equal those of the kept container, so keeping a TIFF tag leaves a
    // packet in an image resource alone. JPEG segments must also share the identifier text.
    if (item != kept && MDInterchangeWriteSame(item->ns, kept->ns) && MDInterchangeWriteSame(item->name, kept->name) && IsPacketContainer(item) &&
        (!MDInterchangeWriteSame(item->ns, "jpeg") || MDInterchangeWriteSame(item->text, kept->text))) {
      // A container is dropped only if it has a live XmpData child; one without such a child is
      // left as it is.
      for (const _t_MetadataItem* c = item->child; c != nullptr; c = c->next)
        if (!(c->flags & kMDDeleted) && MDInterchangeWriteSame(c->ns, "xmp") && MDInterchangeWriteSame(c->name, "XmpData"))
          item->flags |= kMDDeleted;
      // Once the container is marked there is no need to descend, as its children go with it.
      if (item->flags & kMDDeleted)
        continue;
    }
    DropOtherPackets(item->child, kept);
  }
}

// Null means that the name has no sub-second partner, which mapFromDateTimeXMP treats as "not a
// date item".
const char* MDInterchangeWriteSubSecName(const char* name) {
  if (std::strcmp(name, "DateTime") == 0)
    return "SubSecTime";
  if (std::strcmp(name, "DateTimeOriginal") == 0)
    return "SubSecTimeOriginal";
  if (std::strcmp(name, "DateTimeDigitized") == 0)
    return "SubSecTimeDigitized";
  return nullptr;
}

// An XMP date into EXIF's date text and its sub-second item.
bool mapFromDateTimeXMP(_t_MetadataPool* pool, const char* poolNs, const char* name, const std::string& value) {
  const char* sub = MDInterchangeWriteSubSecName(name);
  if (sub == nullptr)
    return false;
  // The toolkit throws on text that is no date; writeNativeItem catches that and reports a failed
  // write.
  XMP_DateTime d{};
  SXMPUtils::ConvertToDate(value.c_str(), &d);
  // These limits keep the formatted parts within their fixed buffers and widths. Zero is accepted
  // for year, month and day because it stands for a part the XMP date leaves out.
  if (d.year < 0 || d.year > 9999 || d.month < 0 || d.month > 12 || d.day < 0 || d.day > 31 || d.hour < 0 ||
      d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59 || d.nanoSecond < 0 ||
      d.nanoSecond > 999999999)
    return false;
  char year[8], month[4], day[4], text[40];
  // A missing part becomes blanks of the same width, so the text is 19 characters long in all
  // cases. With year 2024, month 5 and no day, it reads "2024:05:", two blanks for the day, a
  // separating blank, then "00:00:00".
  if (d.year == 0)
    std::strcpy(year, "    ");
  else
    std::snprintf(year, sizeof year, "%04d", d.year);
  if (d.month == 0)
    std::strcpy(month, "  ");
  else
    std::snprintf(month, sizeof month, "%02d", d.month);
  if (d.day == 0)
    std::strcpy(day, "  ");
  else
    std::snprintf(day, sizeof day, "%02d", d.day);
  std::snprintf(text, sizeof text, "%s:%s:%s %02d:%02d:%02d", year, month, day, d.hour, d.minute, d.second);
  if (PutMDProp(pool, poolNs, name, "ascii", text, 3) != kMDNoErr)
    return false;
  // The old fraction goes first; otherwise a new date without a fraction would keep the
  // sub-seconds of the previous one. Finding none to delete is fine. The item lives in "exif" even
  // when the date itself is in "tiff".
  const int deleted = DeleteMDProp(pool, "exif", sub, nullptr, nullptr);
  if (deleted != kMDNoErr && deleted != kMDNotFound)
    return false;
  if (d.nanoSecond != 0) {
    char digits[16];
    // Padding to nine digits keeps leading zeros, which carry the scale: 5000000 ns gives
    // "005000000" and, after trimming, "005", while 250000000 ns gives "25". The trim stops before
    // index 0, so at least one digit remains.
    std::snprintf(digits, sizeof digits, "%09d", d.nanoSecond);
    for (int i = 8; i > 0 && digits[i] == '0'; --i)
      digits[i] = 0;
    if (PutMDProp(pool, "exif", sub, "ascii", digits, 3) != kMDNoErr)
      return false;
  }
  return true;
}

} // namespace

namespace {

// Every node of the property NAME, in the order the iteration gives them.
std::vector<std::tuple<std::string, std::string, std::string, unsigned>> Nodes(const SXMPMeta& x, const char* ns,
                                                                            const char* name) {
  // Options are part of each tuple, so a change of form, such as a simple value becoming an array,
  // counts as a difference even if the text is equal. An absent property gives an empty list, so
  // absent on both sides compares equal.
  std::vector<std::tuple<std::string, std::string, std::string, unsigned>> out;
  if (!MDInterchangeWriteExists(x, ns, name))
    return out;
  SXMPIterator it(x, ns, name, 0);
  std::string nodeNs, path, value;
  unsigned options = 0;
  while (it.Next(&nodeNs, &path, &value, &options))
    out.emplace_back(nodeNs, path, value, options);
  return out;
}

// The top-level properties (namespace, name) that differ between A and B.
std::vector<std::pair<std::string, std::string>> ChangedProperties(const SXMPMeta& a, const SXMPMeta& b) {
  // Names are gathered from both objects so that a property present on one side alone, added or
  // removed, is found too. The set merges those that occur in both.
  std::set<std::pair<std::string, std::string>> names;
  for (const SXMPMeta* x : {&a, &b}) {
    SXMPIterator schemas(*x, kXMP_IterJustChildren);
    std::string ns;
    while (schemas.Next(&ns, nullptr, nullptr, nullptr)) {
      SXMPIterator props(*x, ns.c_str(), nullptr, kXMP_IterJustChildren);
      std::string path;
      while (props.Next(nullptr, &path, nullptr, nullptr)) {
        // The path comes with its prefix, as in "dc:title". Only "title" is kept, since the
        // namespace is stored beside it.
        const size_t colon = path.find(':');
        names.emplace(ns, colon == std::string::npos ? path : path.substr(colon + 1));
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [ns, name] : names)
    if (Nodes(a, ns.c_str(), name.c_str()) != Nodes(b, ns.c_str(), name.c_str()))
      out.emplace_back(ns, name);
  return out;
}

} // namespace

bool xmpMatches(const SXMPMeta& a, const SXMPMeta& b, const char* ns, const char* name) {
  // Every node of the property, its items, fields and qualifiers (a text's
  // language) included.
  const std::pair<const char*, const char*> base = Base(ns, name);
  try {
    return Nodes(a, base.first, base.second) == Nodes(b, base.first, base.second);
  } catch (...) {
    // A failed comparison counts as a difference, so translateXMPToNative attempts the write
    // rather than skipping it.
    return false;
  }
}

void MDInterchange::setXMP(const SXMPMeta& xmp) {
  // Equal internal references mean that the caller passed back the object getXMP handed out, which
  // needs no copy. Any other object is cloned, so the digests set later do not show up in the
  // caller's XMP.
  if (xmp.GetInternalRef() != mXMP.GetInternalRef())
    mXMP = xmp.Clone(0);
  prepareMetadataPoolForWrite();
  // The snapshot is renewed last because preparing the pool compares mXMP with the old one.
  // Renewed earlier, it would make every property look unchanged. If the preparation throws, the
  // old snapshot stays.
  mSnapshot = mXMP.Clone(0);
}

// A property missing from the XMP removes the native item, which is how a user's deletion reaches
// the file. Otherwise the item's tag number selects the conversion.
bool MDInterchange::writeNativeItem(const char* poolNs, const char* xmpNs, const char* name) {
  if (!MDInterchangeWriteExists(mXMP, xmpNs, name)) {
    DeleteMDProp(mPool, poolNs, name, nullptr, nullptr);
    return true;
  }
  // This marks a placeholder made by this call, so that a failed conversion can remove it again
  // without treating an item that was there before the same way.
  bool created = false;
  bool ok = false;
  try {
    std::string value;
    mXMP.GetProperty(xmpNs, name, &value, nullptr);
    _t_MetadataItem* item = MDInterchangeWriteItem(mPool, poolNs, name);
    if (item == nullptr) {
      // The switch below needs the tag number, which is read from a pool item, so an empty one is
      // put in when none exists.
      if (PutMDProp(mPool, poolNs, name, "undef", "", 3) != kMDNoErr || (item = MDInterchangeWriteItem(mPool, poolNs, name)) == nullptr)
        return false;
      created = true;
    }
    switch (item->tag) {
    case 274:
    case 296: {
      // The check covers the range of a 16-bit TIFF short: "6" passes, "65536" fails. Text that is
      // no number makes the toolkit throw, which the catch below turns into a failure.
      const int v = SXMPUtils::ConvertToInt(value.c_str());
      ok = v >= 0 && v <= 65535 && PutMDProp(mPool, poolNs, name, "short", value.c_str(), 3) == kMDNoErr;
      break;
    }
    case 282:
    // XMP writes a rational as text such as "300/1", which is passed on unchanged.
    case 283: ok = PutMDProp(mPool, poolNs, name, "ratl", value.c_str(), 3) == kMDNoErr; break;
    case 306: ok = mapFromDateTimeXMP(mPool, poolNs, name, value); break;
    case 270:
    case 33432: {
      std::string actual, text;
      // Description and rights are language alternatives in Dublin Core, while the native tags
      // hold one plain text, so the x-default entry is chosen.
      const char* base = item->tag == 270 ? "description" : "rights";
      if (mXMP.GetLocalizedText(kXMP_NS_DC, base, "", "x-default", &actual, &text, nullptr)) {
        ok = PutMDProp(mPool, poolNs, name, "ascii", text.c_str(), 3) == kMDNoErr;
      } else {
        DeleteMDProp(mPool, poolNs, name, nullptr, nullptr);
        ok = false;
      }
      break;
    }
    case 305:
    case 315:
    case 40964: ok = PutMDProp(mPool, poolNs, name, "ascii", value.c_str(), 3) == kMDNoErr; break;
    default: ok = false; break;
    }
  } catch (...) {
    ok = false;
  }
  if (!ok && created)
    DeleteMDProp(mPool, poolNs, name, nullptr, nullptr);
  return ok;
}

bool MDInterchange::writeTIFFItem(const char* name) { return writeNativeItem("tiff", kXMP_NS_TIFF, name); }

bool MDInterchange::writeEXIFItem(const char* name) {
  // XMP keeps GPS properties in the EXIF namespace, but the pool has a namespace of its own for
  // them, so the prefix picks the destination.
  return writeNativeItem(std::strncmp(name, "GPS", 3) == 0 ? "gps" : "exif", kXMP_NS_EXIF, name);
}

bool MDInterchange::writeIPTCItem(const char* xmpName) {
  const IptcWrite* row = nullptr;
  for (const IptcWrite& w : kIptcWrites)
    if (std::strcmp(w.xmpName, xmpName) == 0)
      row = &w;
  if (row == nullptr)
    return false;
  // The value is the property's own, else that of the property it stands
  // for (the Dublin Core texts, creators and subjects the reader maps the
  // datasets to).
  const std::pair<const char*, const char*> base = Base(kXMP_NS_Tessaline, xmpName);
  const char* const baseNs = base.first;
  const char* const baseName = base.second;
  const bool own = MDInterchangeWriteExists(mXMP, kXMP_NS_Tessaline, xmpName);
  // The datasets are deleted only when neither the property nor its base exists. Without the
  // second test, a title present solely as dc:title would be taken for a deletion.
  if (!own && !MDInterchangeWriteExists(mXMP, baseNs, baseName)) {
    DeleteAll(mPool, "iptc", row->poolName);
    return true;
  }
  bool created = false;
  bool ok = false;
  // The envelope's coded character set decides the texts' encoding.
  const bool utf8 = MDIptcIsUTF8(mPool);
  // Texts follow the encoding the block already declares: copied as they are for UTF-8, else
  // converted to the local encoding.
  auto encode = [&](const std::string& text, std::string& local) {
    if (utf8)
      local = text;
    else
      UTF8ToLocalEncoding(text, local);
  };
  try {
    std::string value;
    // The base property's form decides how one value is drawn from it: the x-default entry of a
    // language alternative, the first item of another array, or the simple value. With creators
    // "A" and "B", ByLine receives "A".
    if (row->kind != kIptcRepeated) {
      std::string lang;
      unsigned options = 0;
      if (own)
        mXMP.GetProperty(kXMP_NS_Tessaline, xmpName, &value, nullptr);
      else if (mXMP.GetProperty(baseNs, baseName, nullptr, &options) && (options & kXMP_PropArrayIsAltText))
        mXMP.GetLocalizedText(baseNs, baseName, "", "x-default", &lang, &value, nullptr);
      else if (options & kXMP_PropValueIsArray)
        mXMP.GetArrayItem(baseNs, baseName, 1, &value, nullptr);
      else
        mXMP.GetProperty(baseNs, baseName, &value, nullptr);
      if (MDInterchangeWriteItem(mPool, "iptc", row->poolName) == nullptr) {
        if (PutMDProp(mPool, "iptc", row->poolName, "undef", "", 3) != kMDNoErr)
          return false;
        // Remembered so that a failure below removes the placeholder and not a dataset that was
        // there before.
        created = true;
      }
    }
    switch (row->kind) {
    case kIptcText: {
      std::string local;
      encode(value, local);
      ok = PutMDProp(mPool, "iptc", row->poolName, "ascii", local.c_str(), 3) == kMDNoErr;
      break;
    }
    case kIptcInteger: ok = false; break;
    case kIptcDate: {
      XMP_DateTime d{};
      // Malformed date text throws here and ends as a failed write through the catch.
      SXMPUtils::ConvertToDate(value.c_str(), &d);
      std::string local;
      encode(XMPDateToIPTCDateString(d), local);
      ok = PutMDProp(mPool, "iptc", row->poolName, "ascii", local.c_str(), 3) == kMDNoErr;
      break;
    }
    case kIptcRepeated: {
      // The whole set is rebuilt rather than merged, so items removed from the XMP disappear from
      // the pool: if keywords a, b, c become a, c, two datasets remain.
      DeleteAll(mPool, "iptc", row->poolName);
      const char* ns = baseNs;
      const char* name = baseName;
      // Items are read from the base property: dc:subject for Keywords, and the property itself
      // for SupplementalCategories, which has no alias row.
      const int count = mXMP.CountArrayItems(ns, name);
      ok = true;
      for (int i = count; i >= 1; --i) {
        std::string item;
        unsigned options = 0;
        // A dataset holds plain text, so structures, nested arrays and items with qualifiers are
        // skipped. The remaining items are still written, but the call reports failure.
        if (!mXMP.GetArrayItem(ns, name, i, &item, &options) ||
            (options & (kXMP_PropValueIsStruct | kXMP_PropValueIsArray | kXMP_PropHasQualifiers))) {
          ok = false;
          continue;
        }
        std::string local;
        encode(item, local);
        if (PutMDProp(mPool, "iptc", row->poolName, "ascii", local.c_str(), 1) != kMDNoErr)
          ok = false;
      }
      break;
    }
    }
  } catch (...) {
    ok = false;
  }
  // `created` stays false for repeated datasets, so the items that did go in are kept when another
  // was rejected.
  if (!ok && created)
    DeleteAll(mPool, "iptc", row->poolName);
  return ok;
}

void MDInterchange::translateXMPToNative() {
  // Only properties that differ from the snapshot are written, which leaves untouched native
  // values exactly as they were. Results are ignored, so one failed property does not hold up the
  // others.
  for (const char* const* n = sTIFF_WritebackProps; *n != nullptr; ++n)
    if (!xmpMatches(mXMP, mSnapshot, kXMP_NS_TIFF, *n))
      writeTIFFItem(*n);
  for (const char* const* n = sEXIF_WritebackProps; *n != nullptr; ++n)
    if (!xmpMatches(mXMP, mSnapshot, kXMP_NS_EXIF, *n))
      writeEXIFItem(*n);
  for (const char* const* n = sIPTC_WritebackProps; *n != nullptr; ++n)
    if (!xmpMatches(mXMP, mSnapshot, kXMP_NS_Tessaline, *n))
      writeIPTCItem(*n);
  // The digests describe the native values, so they are computed after all writes above; taken
  // earlier, they would not match the pool. They go into mXMP and reach the file when mXMP itself
  // is serialised; the merge in prepareMetadataPoolForWrite passes over them.
  std::string digest;
  if (ComputeDigestForTIFF(mPool, digest)) {
    try {
      mXMP.DeleteProperty(kXMP_NS_TIFF, "NativeDigest");
      mXMP.SetProperty(kXMP_NS_TIFF, "NativeDigest", digest.c_str());
    } catch (...) {
    }
  }
  if (ComputeDigestForEXIF(mPool, digest)) {
    try {
      mXMP.DeleteProperty(kXMP_NS_EXIF, "NativeDigest");
      mXMP.SetProperty(kXMP_NS_EXIF, "NativeDigest", digest.c_str());
    } catch (...) {
    }
  }
}

void MDInterchange::prepareMetadataPoolForWrite() {
  // This must come first: it sets the digests in mXMP and compares against the snapshot before any
  // packet is built.
  translateXMPToNative();
  // A packet that did not parse is replaced in its own container rather
  // than joined by a second one.
  if (!mHasPacket) {
    _t_MetadataItem* existing = MDInterchangeWriteItem(mPool, "xmp", "XmpData");
    if ((existing != nullptr && existing->type == kMDTypeUndef) || MDAddXMPItem(mPool) == kMDNoErr)
      mHasPacket = true;
  }
  if (mHasPacket) {
    std::string packet;
    // Null here, because the file had no packet that parsed, selects the full serialisation of
    // mXMP further down.
    _t_MetadataItem* held = mPacketRead ? MDInterchangeWriteItem(mPool, "xmp", "XmpData") : nullptr;
    if (held != nullptr && held->type == kMDTypeUndef && held->data != nullptr && held->length > 0) {
      // The file's packet keeps what the write does not set: the native
      // values the reader joined to it, and its digests, stay out.
      SXMPMeta out;
      out.ParseFromBuffer(reinterpret_cast<const char*>(held->data), static_cast<unsigned>(held->length), 0);
      for (const auto& [ns, name] : ChangedProperties(mXMP, mSnapshot)) {
        if (name == "NativeDigest" && (ns == kXMP_NS_TIFF || ns == kXMP_NS_EXIF))
          continue;
        // The old value is removed in both cases. A property deleted by the user then stays gone,
        // and a changed one can be copied in, as DuplicateSubtree requires that the destination
        // does not exist yet.
        out.DeleteProperty(ns.c_str(), name.c_str());
        if (MDInterchangeWriteExists(mXMP, ns.c_str(), name.c_str()))
          SXMPUtils::DuplicateSubtree(mXMP, &out, ns.c_str(), name.c_str(), ns.c_str(), name.c_str());
      }
      out.SerializeToBuffer(&packet, kXMP_UseCompactFormat, 0);
    } else {
      mXMP.SerializeToBuffer(&packet, kXMP_UseCompactFormat, 0);
    }
    _t_MetadataItem* data = FailNIL(MDInterchangeWriteItem(mPool, "xmp", "XmpData"));
    if (data->type != kMDTypeUndef)
      FailMDError(kMDBadArgument);
    // The pool item takes over this copy through kMDOwnsData, since `packet` ends with this scope.
    auto* block = static_cast<uint8_t*>(FailNIL(MDBasicMalloc(packet.size())));
    std::memcpy(block, packet.data(), packet.size());
    PutMDItemPropUnsChar(data, block, static_cast<int32_t>(packet.size()), kMDOwnsData);
    // These file types also hold the packet bytes on the container item, so it has to be updated
    // along with XmpData. For other types the name stays null and the step is skipped.
    const char* containerNs = mPool->fileType == kMDFileTIFF || mPool->fileType == kMDFilePlugin ? "tiff"
                              : mPool->fileType == kMDFileVQD                                   ? "vq"
                                                                                                : nullptr;
    if (containerNs != nullptr) {
      if (_t_MetadataItem* container = MDInterchangeWriteItem(mPool, containerNs, "XMPMetadata")) {
        // The container's previous buffer is freed if it owned one. Afterwards it shares `block`
        // with the XmpData item and its ownership flag is cleared, because two owners would free
        // the same memory twice.
        if (container->flags & kMDOwnsData)
          MDBasicFree(container->data);
        container->flags = (container->flags & ~kMDOwnsData) | kMDModified;
        container->data = block;
        container->length = static_cast<int32_t>(packet.size());
      }
    }
    // The file keeps one packet: readers would take any other for the current one.
    if (const _t_MetadataItem* container = ParentOf(mPool->root, data))
      if (IsPacketContainer(container))
        DropOtherPackets(mPool->root, container);
  }

  // The IPTC block, in the container the file type expects.
  _t_MetadataItem* a = MDInterchangeWriteItem(mPool, "ANPA", "IptcNaa");
  _t_MetadataItem* t = MDInterchangeWriteItem(mPool, "tiff", "IptcNaa");
  _t_MetadataItem* v = MDInterchangeWriteItem(mPool, "vq", "IptcNaa");
  const bool tiff = mPool->fileType == kMDFileTIFF;
  _t_MetadataItem* source = nullptr;
  const char* targetNs = nullptr;
  // The order of the tests sets the precedence: ANPA, then the TIFF tag, then the image resource.
  // A null target means that the block already sits where it belongs. In a TIFF, a block found
  // under "vq" moves to "tiff"; in other types, one found under "tiff" moves to "vq".
  if (a != nullptr) {
    source = a;
    targetNs = tiff ? "tiff" : "vq";
  } else if (t != nullptr) {
    source = t;
    targetNs = tiff ? nullptr : "vq";
  } else if (v != nullptr) {
    source = v;
    targetNs = tiff ? "tiff" : nullptr;
  }
  // Without an IPTC block there is nothing to move or digest, so an existing CaptionDigest is not
  // touched here.
  if (source == nullptr)
    return;
  // The digest is of the block as the file gets it: with the blank
  // datasets the reader hides, which go back into the file.
  struct ShownBlanks {
    _t_MetadataPool* pool;
    explicit ShownBlanks(_t_MetadataPool* p) : pool(p) { MDShowHiddenBlanks(pool, true); }
    // The destructor hides the blanks again on every way out, including an exception from packing
    // or from the steps after it.
    ~ShownBlanks() { MDShowHiddenBlanks(pool, false); }
  } shown(mPool);
  // Sorting precedes packing, so the packed bytes, and hence the digest, follow the sorted order.
  // The result is assigned back because the head of the list can change.
  source->child = MDStableIfdSort(source->child, TessalineIPTCPosFunc);
  uint8_t* packed = nullptr;
  int32_t packedLength = 0;
  // Packing happens while the datasets still hang below `source`; after the move its child list is
  // empty.
  FailMDError(MDGetPackedIPTC(source, &packed, &packedLength));
  // `packed` belongs to this function, so the catch frees it before passing the exception on.
  try {
    if (targetNs != nullptr &&
        PutMDProp(mPool, targetNs, "IptcNaa", tiff ? "long" : "undef", "0", 3) == kMDNoErr) {
      if (_t_MetadataItem* target = MDInterchangeWriteItem(mPool, targetNs, "IptcNaa")) {
        // If both were the same item, destroying the target's children would destroy the block
        // being moved.
        if (target != source) {
          MDDestroyMetadataTree(target->child);
          target->child = source->child;
          target->length = packedLength;
          target->flags |= kMDModified;
          // The datasets now belong to the target. Clearing this pointer keeps the same tree from
          // hanging below two items, and the emptied source is flagged deleted.
          source->child = nullptr;
          source->flags |= kMDDeleted;
        }
      }
    }
    // The digest is renewed even when the block stayed in its container, since its datasets may
    // have changed.
    if (PutMDProp(mPool, "vq", "CaptionDigest", "undef", "0", 3) == kMDNoErr) {
      if (_t_MetadataItem* digestItem = MDInterchangeWriteItem(mPool, "vq", "CaptionDigest")) {
        auto* digest = static_cast<uint8_t*>(FailNIL(MDBasicMalloc(16)));
        // A TIFF keeps the block as whole longs, zero-padded: readers digest
        // what the tag holds.
        std::vector<uint8_t> hashed(packed, packed + packedLength);
        // Rounding up to a multiple of four: 10 bytes become (10 + 3) & ~3 = 12, with two zeros
        // added, while 12 stay 12. The padding is done on a copy, leaving `packed` and its length
        // alone.
        if (tiff)
          hashed.resize((hashed.size() + 3) & ~size_t{3}, 0);
        generateMD5Digest(hashed.data(), hashed.size(), digest);
        // The digest item takes ownership of the 16 bytes, so they are not freed here.
        PutMDItemPropUnsChar(digestItem, digest, 16, kMDOwnsData);
      }
    }
  } catch (...) {
    MDBasicFree(packed);
    throw;
  }
  MDBasicFree(packed);
}
