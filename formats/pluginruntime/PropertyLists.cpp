//===- formats/pluginruntime/PropertyLists.cpp - Property lists and PiPLs --===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include <cstring>

namespace Velmira::qz {

namespace {

// Converts big-endian property resources to host order in place, and keeps properties in linked
// lists that the properties suite hands out. SwapPiPL has to run on a raw resource before
// AddPiPLProperties, which reads lengths and keys as host words and does no bounds checks. Each
// added property is a private copy owned by its list, and FreePropertyList releases it. Every
// addition raises the list's change count, which is how iterators notice that they are out of
// date.
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
// Builds the value byte by byte, so it works at any alignment and on any host: 00 00 00 10 gives
// 16.
uint32_t LoadBE(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// Goes through memcpy because p need not be aligned. The swap is unconditional, so it yields host
// order on a little-endian machine.
void SwapAt(unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = Swap32(v);
  std::memcpy(p, &v, 4);
}

// Lists the keys whose data begins with a 32-bit number. Apart from the export list, data under
// other keys keeps its stored byte order.
bool SwapsFirstWord(uint32_t key) {
  return key == uint32_t(kQZPropKind) || key == uint32_t(kQZPropInterfaceVersion) ||
         key == uint32_t(kQZPropAdapterVersion) || key == uint32_t(kQZPropAcceptsMessages) ||
         key == uint32_t(kQZPropStartsEarly) || key == uint32_t(kQZPropBuildVersion) ||
         key == uint32_t(kQZPropVersion);
}

/// Checks the export list of a big-endian 'expt' whose data holds length
/// bytes: every entry and its version inside the data.
bool CheckExports(const unsigned char* data, uint64_t length) {
  if (length < 4)
    return false;
  const uint32_t count = LoadBE(data);
  uint64_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    // Since at never passes length, the subtraction cannot wrap, whereas adding an untrusted
    // length first would need its own check.
    if (length - at < 4)
      return false;
    const uint64_t entryLength = LoadBE(data + at);
    // An entry's length includes its trailing 4-byte version, so anything below 4 is malformed.
    // One entry of length 12 moves at from 4 to 20, so the data must hold at least 20 bytes.
    if (entryLength < 4 || entryLength > length - at - 4)
      return false;
    at += 4 + entryLength;
  }
  return true;
}


} // namespace

// A missing or short property reads as 0, so callers that must tell absence from a stored zero
// test the pointer themselves.
uint32_t FirstDataWord(const PIProperty* p) {
  if (p == nullptr || p->propertyLength < 4)
    return 0;
  return ReadHostWord(QZ_PROPERTY_DATA(p));
}

// For keys in SwapsFirstWord this is the low byte of the word on a little-endian host: stored 00
// 00 00 03 becomes 03 00 00 00 and gives 3.
uint8_t FirstDataByte(const PIProperty* p) {
  if (p == nullptr || p->propertyLength < 1)
    return 0;
  return QZ_PROPERTY_DATA(p)[0];
}

std::string PropertyString(const PIProperty* p) {
  if (p == nullptr)
    return {};
  const char* data = reinterpret_cast<const char*>(QZ_PROPERTY_DATA(p));
  // The text ends at the first NUL or, if there is none, at propertyLength, so unterminated data
  // is not overrun.
  return std::string(data, ::strnlen(data, p->propertyLength));
}

// Works in two passes so that a false return leaves the buffer untouched. Call it once per
// resource: a second call would read the converted words as big-endian.
bool SwapPiPL(void* pipl, std::size_t size) {
  auto* b = static_cast<unsigned char*>(pipl);
  if (b == nullptr || size < 8)
    return false;
  // Check everything first, in the resource's own order.
  const uint32_t count = LoadBE(b + 4);
  uint64_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - at < 16)
      return false;
    const uint32_t vendor = LoadBE(b + at);
    const uint32_t key = LoadBE(b + at + 4);
    const uint64_t length = LoadBE(b + at + 12);
    // Data is padded to a multiple of 4: length 5 occupies 8 bytes, and the whole property 24. The
    // 64-bit arithmetic keeps a length near the 32-bit limit from wrapping to a small number.
    const uint64_t padded = (length + 3) & ~uint64_t(3);
    if (padded > size - at - 16)
      return false;
    if (vendor == uint32_t(kQZVendorTovik)) {
      // The second pass swaps this first word without looking at the length again, so it must be
      // known to exist.
      if (SwapsFirstWord(key) && length < 4)
        return false;
      if (key == uint32_t(kQZPropExports) && !CheckExports(b + at + 16, length))
        return false;
    }
    at += 16 + padded;
  }
  // Then convert.
  SwapAt(b);
  SwapAt(b + 4);
  at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char* p = b + at;
    // The header is four words; vendor, key and length are read back only after this loop has put
    // them in host order.
    for (int w = 0; w < 4; ++w)
      SwapAt(p + 4 * w);
    const uint32_t vendor = ReadHostWord(p);
    const uint32_t key = ReadHostWord(p + 4);
    const uint64_t length = ReadHostWord(p + 12);
    unsigned char* data = p + 16;
    if (vendor == uint32_t(kQZVendorTovik)) {
      if (SwapsFirstWord(key)) {
        SwapAt(data);
      } else if (key == uint32_t(kQZPropExports)) {
        // Read before the swap, while the count is still big-endian.
        const uint32_t entries = LoadBE(data);
        SwapAt(data);
        uint64_t e = 4;
        for (uint32_t k = 0; k < entries; ++k) {
          SwapAt(data + e);
          const uint64_t entryLength = ReadHostWord(data + e);
          // The entry's bytes start at e + 4 and its version fills the last four, hence e +
          // entryLength. With e = 4 and length 12 the version is at 16 and the next entry at 20.
          SwapAt(data + e + entryLength); // the version ends the entry
          e += 4 + entryLength;
        }
      }
    }
    at += 16 + ((length + 3) & ~uint64_t(3));
  }
  return true;
}

QZErr AllocatePropertyList(QZPropertyList** out) {
  *out = nullptr;
  return AllocateRecord("an QZPropertyList", out);
}

// Frees the whole chain reached through next, not just the given list. Null is accepted and
// returns 0.
QZErr FreePropertyList(QZPropertyList* list) {
  while (list) {
    QZPropertyList* next = list->next;
    while (QZProperty* p = list->first) {
      // Data that the property does not own is left for its owner to free.
      if (p->owned && p->data)
        if (QZErr err = FreeRecord(p->data))
          return err;
      p->data = nullptr;
      list->first = p->next;
      if (QZErr err = FreeRecord(p))
        return err;
      --list->count;
    }
    if (QZErr err = FreeRecord(list))
      return err;
    list = next;
  }
  return 0;
}

namespace {

QZErr CopyProperty(const PIProperty* source, PIProperty** out) {
  *out = nullptr;
  const uint64_t bytes = QZ_PROPERTY_SIZE(source->propertyLength);
  // The allocator takes an int32_t size, so a larger total must be refused before the cast.
  if (bytes > uint64_t(INT32_MAX))
    return ReportError(kQZOutOfMemory);
  void* p = nullptr;
  if (QZErr err = AllocateRecordRaw(static_cast<int32_t>(bytes), "a PIProperty", &p))
    return err;
  // Copies the 16-byte header and the data without the padding: 21 bytes for a length of 5.
  std::memcpy(p, source, 16 + source->propertyLength);
  *out = static_cast<PIProperty*>(p);
  return 0;
}

// Takes ownership of data only on success; after an error the caller still has to free it. Data
// may be null.
QZErr NewProperty(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                  PIProperty* data, void* refCon, int32_t cacheable, QZProperty** out) {
  *out = nullptr;
  QZProperty* p = nullptr;
  if (QZErr err = AllocateRecord("an QZProperty", &p))
    return err;
  p->vendor = vendor;
  p->key = key;
  p->id = id;
  p->data = data;
  p->refCon = refCon;
  p->cacheable = cacheable;
  p->owned = 1;
  // New properties go to the front, so a later one with the same vendor, key and id is found
  // before the earlier one.
  p->next = list->first;
  list->first = p;
  ++list->count;
  ++list->changes;
  *out = p;
  return 0;
}

} // namespace

// Stops at the first failure, and properties added before it stay in the list.
QZErr AddPiPLProperties(QZPropertyList* list, const PIPropertyList* pipl, void* refCon,
                        int32_t cacheable) {
  if (list == nullptr || pipl == nullptr)
    return kQZBadParameter;
  const auto* at = reinterpret_cast<const unsigned char*>(pipl + 1);
  for (int32_t i = 0; i < pipl->count; ++i) {
    const auto* source = reinterpret_cast<const PIProperty*>(at);
    PIProperty* copy = nullptr;
    if (QZErr err = CopyProperty(source, &copy))
      return err;
    QZProperty* p = nullptr;
    if (QZErr err = NewProperty(list, copy->vendorID, copy->propertyKey, copy->propertyID, copy,
                                refCon, cacheable, &p)) {
      // NewProperty failed and did not take the copy, so it is released here.
      FreeRecord(copy);
      return err;
    }
    at += QZ_PROPERTY_SIZE(source->propertyLength);
  }
  return 0;
}

// The vendor, key and id arguments are what searches compare, whatever the source header says. A
// null source makes a property without data.
QZErr AddProperty(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                  const PIProperty* source, void* refCon, int32_t cacheable, QZProperty** out) {
  QZProperty* dummy = nullptr;
  QZProperty** result = out ? out : &dummy;
  *result = nullptr;
  if (list == nullptr)
    return kQZBadParameter;
  PIProperty* copy = nullptr;
  if (source)
    if (QZErr err = CopyProperty(source, &copy))
      return err;
  if (QZErr err = NewProperty(list, vendor, key, id, copy, refCon, cacheable, result)) {
    if (copy)
      FreeRecord(copy);
    return err;
  }
  return 0;
}

// Searches the list and then those chained after it, so a match in an earlier list wins. No match
// is not an error: the result is 0 with *out null.
QZErr FindProperty(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                   QZProperty** out) {
  if (out == nullptr)
    return 0;
  *out = nullptr;
  for (; list; list = list->next)
    for (QZProperty* p = list->first; p; p = p->next)
      if (p->vendor == vendor && p->key == key && p->id == id) {
        *out = p;
        return 0;
      }
  return 0;
}

namespace {

// These wrappers add the RuntimeEntry guard for suite callers; code inside the runtime calls the
// plain functions.
QZErr AllocatePropertyListProc(QZPropertyList** out) {
  RuntimeEntry in;
  return AllocatePropertyList(out);
}
QZErr FreePropertyListProc(QZPropertyList* list) {
  RuntimeEntry in;
  return FreePropertyList(list);
}
QZErr AddPiPLPropertiesProc(QZPropertyList* list, const PIPropertyList* pipl, void* refCon,
                            int32_t cacheable) {
  RuntimeEntry in;
  return AddPiPLProperties(list, pipl, refCon, cacheable);
}
QZErr AddPropertyProc(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                      const PIProperty* source, void* refCon, int32_t cacheable, QZProperty** out) {
  RuntimeEntry in;
  return AddProperty(list, vendor, key, id, source, refCon, cacheable, out);
}

// Stores a pointer to the list and its current change count, so the list must outlive the
// iterator.
QZErr NewPropertyListIterator(QZPropertyList* list, QZPropertyListIterator** out) {
  RuntimeEntry in;
  *out = nullptr;
  if (list == nullptr)
    return kQZBadParameter;
  if (QZErr err = AllocateRecord("an QZPropertyListIterator", out))
    return err;
  (*out)->list = list;
  (*out)->changes = list->changes;
  return 0;
}

QZErr NextProperty(QZPropertyListIterator* it, QZProperty** out) {
  *out = nullptr;
  // An addition since the iterator was made ends its use, even though the nodes are still linked.
  if (it->changes != it->list->changes)
    return ReportError(kQZBadPropertyListIterator);
  // Past the last property current becomes null, so the following call begins again at the first
  // one.
  it->current = it->current ? it->current->next : it->list->first;
  *out = it->current;
  return 0;
}

QZErr DeletePropertyListIterator(QZPropertyListIterator* it) {
  RuntimeEntry in;
  return FreeRecord(it);
}

// The pointer refers to the list's own copy and is valid only until that property is freed.
QZErr GetPropertyData(QZProperty* p, const PIProperty** out) { return *out = p->data, 0; }
QZErr GetPropertyRefCon(QZProperty* p, void** out) { return *out = p->refCon, 0; }
QZErr GetPropertyCacheable(QZProperty* p, int32_t* out) { return *out = p->cacheable, 0; }
QZErr GetPropertyIsBorrowed(QZProperty* p, int32_t* out) { return *out = p->owned ? 0 : 1, 0; }
QZBool HasNextPropertyList(QZPropertyList* list) { return list && list->next != nullptr; }
QZErr GetNextPropertyList(QZPropertyList* list, QZPropertyList** out) {
  return *out = list ? list->next : nullptr, 0;
}
// Unlike FindProperty, looks at this one list and ignores those chained after it.
QZErr FindPropertyInList(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                         QZProperty** out) {
  if (out == nullptr)
    return 0;
  *out = nullptr;
  for (QZProperty* p = list ? list->first : nullptr; p; p = p->next)
    if (p->vendor == vendor && p->key == key && p->id == id) {
      *out = p;
      break;
    }
  return 0;
}

} // namespace

// Functions are matched to the suite's fields by position, so the order here must follow the
// struct.
const QZPropertiesSuite kPropertiesSuite = {
    AllocatePropertyListProc, FreePropertyListProc, AddPiPLPropertiesProc, AddPropertyProc,
    FindProperty,             NewPropertyListIterator, NextProperty, DeletePropertyListIterator,
    GetPropertyData,          GetPropertyRefCon,  GetPropertyCacheable, GetPropertyIsBorrowed,
    HasNextPropertyList,      GetNextPropertyList, FindPropertyInList};

} // namespace Velmira::qz
