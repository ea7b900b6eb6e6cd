//===- core/metadata/Metadata.cpp - The metadata of one item --------------===//
#include "core/metadata/Metadata.h"

#include <climits>
#include <stdexcept>
#include <string>

#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/xmp/XmpNamespaces.h"

namespace KelvraCore {
namespace {

Tarvo::CString MetadataFromUTF8(const std::string& s) { return Tarvo::CString::FromUTF8(s); }

// Empty, or U+0020 only.
bool IsBlank(const Tarvo::CString& s) { return s.IsAllWhiteSpace(); }

} // namespace

// A null packet or a zero length leaves fPacket empty and fParseFailed false, so an item without
// metadata counts as empty, not as unreadable.
Metadata::Metadata(const char* packet, std::size_t length) {
  if (packet == nullptr || length == 0)
    return;
  try {
    // ParseFromBuffer gets the length as an unsigned. Without this test a length of 4294967301
    // would be cast to 5 and only five bytes parsed. The throw ends in the handler below, so an
    // oversized packet is logged and flagged like any other failure.
    if (length > UINT_MAX)
      throw XMP_Error(kXMPErr_BadParse, "Packet too large");
    fPacket.ParseFromBuffer(packet, static_cast<unsigned>(length), 0);
  } catch (const XMP_Error& e) {
    fParseFailed = true;
    KelvraCommon::LogString("XMP packet of %zu bytes could not be parsed (%d: %s)", length,
                            static_cast<int>(e.GetID()), e.GetErrMsg());
  } catch (...) {
    // Exceptions of other types, such as std::bad_alloc, count as a failed parse too; they carry
    // no XMP error ID, so only the length is logged.
    fParseFailed = true;
    KelvraCommon::LogString("XMP packet of %zu bytes could not be parsed", length);
  }
}

Metadata::~Metadata() = default;

void Metadata::AssignPacket(const SXMPMeta& packet) {
  // Plain assignment of an SXMPMeta shares one reference-counted tree, so Clone is what separates
  // this object from the caller's packet. It runs before any member changes: if it throws, the old
  // packet and flag remain.
  SXMPMeta copy = packet.Clone(0);
  fPacket = copy;
  fParseFailed = false;
}

void Metadata::AssignFrom(const boost::shared_ptr<Metadata>& other) {
  if (!other) {
    fPacket = SXMPMeta();
    fParseFailed = false;
    return;
  }
  // Both values are taken from other before either member is written, which keeps self-assignment
  // correct and leaves this object unchanged if Clone throws.
  SXMPMeta copy = other->fPacket.Clone(0);
  bool failed = other->fParseFailed;
  fPacket = copy;
  fParseFailed = failed;
}

Tarvo::CString Metadata::GetProperty(const char* ns, const char* path) const {
  return GetProperty(ns, path, nullptr);
}

Tarvo::CString Metadata::GetProperty(const char* ns, const char* path, bool* composite) const {
  std::string value;
  unsigned options = 0;
  const bool found = fPacket.GetProperty(ns, path, &value, &options);
  // The option bits describe a property only when it was found, so an absent one reports false.
  if (composite != nullptr)
    *composite = found && (options & (kXMP_PropValueIsArray | kXMP_PropValueIsStruct)) != 0;
  return found ? MetadataFromUTF8(value) : Tarvo::CString();
}

Metadata::ValueList Metadata::GetArrayValues(const char* ns, const char* path) const {
  ValueList values;
  std::string item;
  // XMP array items are numbered from 1. The first index without an item ends the loop, so an
  // absent array gives an empty list after one call.
  for (int index = 1; fPacket.GetArrayItem(ns, path, index, &item, nullptr); ++index) {
    Tarvo::CString text = MetadataFromUTF8(item);
    if (!IsBlank(text))
      values.push_back(text);
    // Leaves before ++index could overflow the int, which would be undefined behaviour.
    if (index == INT_MAX)
      break;
  }
  return values;
}

Metadata::ValueList Metadata::GetStructValues(const char* ns, const char* path) const {
  ValueList values;
  // kXMP_IterJustChildren keeps the iterator from descending into nested nodes. A child that is
  // itself a struct or array has an empty value and is dropped as blank.
  SXMPIterator children(fPacket, ns, path, kXMP_IterJustChildren);
  std::string value;
  while (children.Next(nullptr, nullptr, &value, nullptr)) {
    Tarvo::CString text = MetadataFromUTF8(value);
    if (!IsBlank(text))
      values.push_back(text);
  }
  return values;
}

Metadata::ValueList Metadata::GetPropertyValues(const char* ns, const char* path) const {
  unsigned options = 0;
  if (!fPacket.GetProperty(ns, path, nullptr, &options))
    return ValueList();
  if (options & kXMP_PropValueIsArray)
    return GetArrayValues(ns, path);
  if (options & kXMP_PropValueIsStruct)
    return GetStructValues(ns, path);
  // A simple property gives an empty list, not a list of one; its text comes from GetProperty.
  return ValueList();
}

Tarvo::CString Metadata::SerializeToString() const {
  std::string text;
  fPacket.SerializeToBuffer(&text, kXMP_UseCompactFormat, 0);
  return MetadataFromUTF8(text);
}

void Metadata::LoadKeywords() const {
  if (!fKeywordsLoaded) {
    // If this read throws, fKeywordsLoaded is still false and the next call reads again. A fresh
    // list also makes any block built from an earlier one stale, hence the lowered flag.
    fKeywords = GetArrayValues(kNS_Tessaline, "Keywords");
    fKeywordsLoaded = true;
    fKeywordTextsMade = false;
  }
}

const std::string& Metadata::KeywordTexts() const {
  LoadKeywords();
  if (!fKeywordTextsMade) {
    // Starts from nothing because an earlier build may have been cut short by an exception; the
    // flag goes up only after the last append. The keywords "sea" and "gull" give 15 bytes: a
    // length of 3, three bytes, a length of 4, four bytes, with each length taking 4 bytes.
    // ForEachKeywordText walks exactly this layout.
    fKeywordTexts.clear();
    for (const Tarvo::CString& keyword : fKeywords) {
      const std::string_view text = keyword.UTF8View();
      const auto length = static_cast<uint32_t>(text.size());
      fKeywordTexts.append(reinterpret_cast<const char*>(&length), sizeof length);
      fKeywordTexts.append(text);
    }
    fKeywordTexts.shrink_to_fit();
    fKeywordTextsMade = true;
  }
  // The reference holds only while the caller keeps fMutex, since a later call may clear and
  // rebuild the block.
  return fKeywordTexts;
}

Metadata::ValueList Metadata::GetKeywords() const {
  Tarvo::CMutexLocker lock(fMutex);
  LoadKeywords();
  // The returned copy is made before the lock is released, so another thread's sort or reset
  // cannot disturb it.
  return fKeywords;
}

Metadata::ValueList Metadata::GetHierarchicalKeywords() const {
  Tarvo::CMutexLocker lock(fMutex);
  if (!fHierarchicalKeywordsLoaded) {
    fHierarchicalKeywords = GetArrayValues(kNS_HierarchicalKeywords, "hierarchicalSubject");
    fHierarchicalKeywordsLoaded = true;
  }
  return fHierarchicalKeywords;
}

Metadata::ValueList Metadata::GetSortedKeywords() const {
  Tarvo::CMutexLocker lock(fMutex); // re-entrant: GetKeywords enters again
  // Called for its loading only; the returned copy is dropped.
  if (!fKeywordsLoaded)
    GetKeywords();
  // The sort works on fKeywords itself, so after it GetKeywords and ForEachKeyword answer in
  // sorted order too, until ClearCaches or SetKeywords.
  if (!fKeywordsSorted) {
    // std::list::sort is a stable merge sort.
    fKeywords.sort([](const Tarvo::CString& a, const Tarvo::CString& b) {
      return a.CompareASCII(b, false) < 0;
    });
    // unique compares neighbours only, so it has to follow the sort: "sky", "sea", "sky" becomes
    // "sea", "sky", "sky" and then "sea", "sky".
    fKeywords.unique([](const Tarvo::CString& a, const Tarvo::CString& b) { return a.Equals(b); });
    fKeywordsSorted = true;
    fKeywordTextsMade = false;
  }
  return fKeywords;
}

void Metadata::SetKeywords(const ValueList& keywords) {
  Tarvo::CMutexLocker lock(fMutex);
  fKeywords = keywords;
  // The loaded flag keeps LoadKeywords from overwriting this list with the packet's, and the
  // sorted flag keeps GetSortedKeywords from reordering it.
  fKeywordsLoaded = true;
  fKeywordsSorted = true;
  fKeywordTextsMade = false;
}

void Metadata::SetHierarchicalKeywords(const ValueList& keywords) {
  Tarvo::CMutexLocker lock(fMutex);
  fHierarchicalKeywords = keywords;
  fHierarchicalKeywordsLoaded = true;
  fHierarchicalKeywordsSet = true;
}

void Metadata::PrefetchForReading() const {
  // A prefetch is a hint that cannot fault, so the address 128 bytes on needs no check against the
  // size of the tree.
  if (const void* tree = fPacket.GetInternalRef()) {
    __builtin_prefetch(tree);
    __builtin_prefetch(static_cast<const char*>(tree) + 128);
  }
  Tarvo::CMutexLocker lock(fMutex);
  // Tested under the lock because another thread may be rebuilding the block, which moves its
  // data.
  if (fKeywordTextsMade && !fKeywordTexts.empty())
    __builtin_prefetch(fKeywordTexts.data());
}

void Metadata::ClearCaches() {
  Tarvo::CMutexLocker lock(fMutex);
  // Lists and flags are reset under one lock, so no reader meets an emptied list still marked as
  // loaded.
  fKeywords.clear();
  fHierarchicalKeywords.clear();
  fKeywordTexts.clear();
  fKeywordTextsMade = false;
  fKeywordsLoaded = false;
  fKeywordsSorted = false;
  fHierarchicalKeywordsLoaded = false;
  fHierarchicalKeywordsSet = false;
}

void Metadata::SetPropertyDate(const char* ns, const char* path, const XMP_DateTime& date) {
  fPacket.SetProperty_Date(ns, path, date, 0);
}

Tarvo::CString Metadata::GetDisplayString(const char* ns, const char* property) const {
  // The display functions take a pointer to a non-const Metadata, hence the cast; the strong
  // pointer also keeps this object alive during the call.
  boost::shared_ptr<Metadata> self = boost::const_pointer_cast<Metadata>(shared_from_this());
  return GetMetadataDisplayString(boost::shared_ptr<KelvraNode>(), self, ns, property, 0);
}

Tarvo::CString Metadata::GetDisplayStringForKey(const char* key) const {
  boost::shared_ptr<Metadata> self = boost::const_pointer_cast<Metadata>(shared_from_this());
  return GetMetadataDisplayStringForKey(boost::shared_ptr<KelvraNode>(), self, key);
}

// Properties without the tree ---------------------------------------------------------

PacketReading::PacketReading(const std::vector<std::pair<std::string, std::string>>& properties,
                             bool keywords)
    : fKeywords(keywords) {
  // The keywords are appended last, so that after the loop fAsked.back() is their entry.
  std::vector<std::pair<std::string, std::string>> asked = properties;
  if (keywords)
    asked.emplace_back(kNS_Tessaline, "Keywords");
  for (const auto& [ns, name] : asked) {
    // The library's path of a plain name, through an alias of a whole
    // property to the property it stands for.
    const std::string prefix = plat::xmp::Namespaces::PrefixOf(ns);
    // A path such as "subject[2]" is not an NCName and ends here. The lists may then be half
    // filled, but Read tests fUsable before it uses them.
    if (prefix.empty() || !plat::xmp::Namespaces::IsValidNCName(name)) {
      fUsable = false;
      return;
    }
    plat::xmp::ScanTarget target{ns, name};
    if (const plat::xmp::Alias* alias = plat::xmp::Namespaces::FindAlias(prefix + ":" + name)) {
      const std::string_view actual(alias->actualName);
      const size_t colon = actual.find(':');
      if (alias->arrayForm != 0 || colon == std::string_view::npos) {
        fUsable = false;
        return;
      }
      // Only the local part is kept: an actualName of "dc:format" has its colon at 2, so substr(3)
      // gives "format".
      target = {alias->actualNS, std::string(actual.substr(colon + 1))};
    }
    size_t t = 0;
    // Two asked names that resolve to one property share a target. With two targets present, a
    // match on the second stops at t = 1 and appends nothing; no match stops at t = 2 and appends.
    while (t < fTargets.size() && (fTargets[t].ns != target.ns || fTargets[t].local != target.local))
      ++t;
    if (t == fTargets.size())
      fTargets.push_back(target);
    // Keeps the caller's namespace and name, not the resolved ones, because Find compares against
    // what callers pass.
    fAsked.push_back(Asked{ns, name, t});
  }
  if (keywords)
    fKeywordsTarget = fAsked.back().target;
}

std::unique_ptr<PacketProperties> PacketReading::Read(const char* packet, std::size_t length) const {
  if (!fUsable || packet == nullptr || length == 0)
    return nullptr;
  // One buffer per thread lets concurrent calls of Read work without a lock and reuses the
  // vector's storage from packet to packet. Its strings are moved out below.
  thread_local std::vector<plat::xmp::ScannedProperty> scanned;
  if (!plat::xmp::ScanTopProperties(packet, length, fTargets, scanned))
    return nullptr;
  auto out = std::make_unique<PacketProperties>();
  out->fReading = this;
  // Values stand in the order of fTargets, so Asked::target indexes them directly.
  out->fValues.resize(scanned.size());
  for (size_t t = 0; t < scanned.size(); ++t) {
    PacketProperties::Value& value = out->fValues[t];
    value.form = static_cast<unsigned char>(scanned[t].form);
    value.value = std::move(scanned[t].value);
    value.items = std::move(scanned[t].items);
  }
  return out;
}

const PacketProperties::Value* PacketProperties::Find(const char* ns, const char* path) const {
  for (const PacketReading::Asked& asked : fReading->fAsked)
    if (asked.name == path && asked.ns == ns)
      return &fValues[asked.target];
  // Asking for an unnamed property is an error of the caller, unlike a property the packet lacks,
  // which has a Value of form 0.
  throw std::logic_error("PacketProperties: a property the reading did not name");
}

Metadata::ValueList PacketProperties::ItemsOf(const Value* value) {
  Metadata::ValueList values;
  if (value->form == plat::xmp::ScannedProperty::kArray)
    for (const std::string& item : value->items) {
      Tarvo::CString text = MetadataFromUTF8(item);
      if (!IsBlank(text))
        values.push_back(text);
    }
  return values;
}

Tarvo::CString PacketProperties::GetProperty(const char* ns, const char* path) const {
  return GetProperty(ns, path, nullptr);
}

Tarvo::CString PacketProperties::GetProperty(const char* ns, const char* path, bool* composite) const {
  const Value* value = Find(ns, path);
  if (composite != nullptr)
    *composite = value->form == plat::xmp::ScannedProperty::kArray;
  return value->form == plat::xmp::ScannedProperty::kSimple ? MetadataFromUTF8(value->value) : Tarvo::CString();
}

Metadata::ValueList PacketProperties::GetPropertyValues(const char* ns, const char* path) const {
  return ItemsOf(Find(ns, path));
}

Metadata::ValueList PacketProperties::GetKeywords() const {
  // Without this test the default fKeywordsTarget of 0 would answer with the first property asked
  // for.
  if (!fReading->fKeywords)
    throw std::logic_error("PacketProperties: the reading did not ask for the keywords");
  return ItemsOf(&fValues[fReading->fKeywordsTarget]);
}

} // namespace KelvraCore
